// FolderNotSynced: while the object lives, every file ReplaceFileSafely puts
// in place on this thread is moved while the process has no file descriptor
// left (NoDescriptorsLeft), so its folder cannot be opened to be synced
// (EMFILE); the descriptors come back as soon as the move is made, before
// anything else runs. The file itself is written and moved as usual.
#pragma once

#include "QuilBase/Filereplace.h"
#include "tests/support/NoDescriptorsLeft.h"

#include <memory>

namespace testsupport {

class FolderNotSynced {
public:
    FolderNotSynced() {
        quilbase::SetReplaceStepHook([this](int step) {
            if (step == kMove) exhausted_ = std::make_unique<NoDescriptorsLeft>();
            return true;
        });
        quilbase::SetReplaceMovedHook([this] {
            exhausted_.reset();
            ++moves_;
        });
    }
    ~FolderNotSynced() {
        quilbase::SetReplaceStepHook(nullptr);
        quilbase::SetReplaceMovedHook(nullptr);
        exhausted_.reset();
    }
    FolderNotSynced(const FolderNotSynced&) = delete;
    FolderNotSynced& operator=(const FolderNotSynced&) = delete;

    // Files moved into place without their folder synced.
    int Moves() const { return moves_; }

private:
    // ReplaceFileSafely's step: the move and its folder's sync.
    static constexpr int kMove = 9;

    std::unique_ptr<NoDescriptorsLeft> exhausted_;
    int moves_ = 0;
};

} // namespace testsupport
