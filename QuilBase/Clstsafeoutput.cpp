/*
 * Sends text from several threads to one stream, each call working under the sink's lock. A direct
 * sink passes a text on at once; the other kind gathers it in lines_, whose last entry is the line
 * still being built, until Flush or the destructor writes the lines out. What is raised while
 * writing is swallowed, so neither path disturbs its caller.
 */
#include "QuilBase/Clstsafeoutput.h"

#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Scopes.h"

#include <iostream>

namespace quilbase {

clsTSafeOutput gTSafeOutput(true, &std::cout);

clsTSafeOutput::clsTSafeOutput(bool direct, std::ostream* stream)
    : direct_(direct), stream_(stream) {}

clsTSafeOutput::~clsTSafeOutput() {
    Flush();
    lines_.Clear({.deleteItems = true});
}

void clsTSafeOutput::FlushStream() {
    // A failed flush leaves the stream in its bad state, as the stream library
    // does.
    if (stream_) stream_->flush();
}

clsTSafeOutput& clsTSafeOutput::Write(const clsString& text, bool endLine) {
    const clsCriticalSection guard(lock_);
    if (!guard.Locked()) return *this;
    // Output must never bring its caller down.
    quilbase::Quietly([&] {
        if (direct_) {
            if (stream_) {
                if (!text.IsEmpty()) *stream_ << text.c_str();
                if (endLine) {
                    *stream_ << '\n';
                    FlushStream();
                    FlushStream();
                }
            }
        } else {
            // The last entry is the open line: Write("ab", false) and then Write("c", true) leave
            // "abc" followed by a new empty entry, which takes the next text.
            clsString* last = lines_.Last();
            if (lines_.Count() == 0 || !last)
                lines_.AddValue(text, 1);
            else
                *last += text;
            if (endLine) lines_.AddValue(clsString(), 1);
        }
    });
    return *this;
}

void clsTSafeOutput::Flush() {
    const clsCriticalSection guard(lock_, kTryOnly);
    if (!guard.Locked()) return;
    quilbase::Quietly([&] {
        if (lines_.Count() > 0) {
            for (int i = 0; i < lines_.Count(); ++i) {
                const clsString* line = lines_.Get(i);
                if (!line || line->IsEmpty() || !stream_) continue;
                *stream_ << line->c_str() << '\n';
                FlushStream();
            }
            FlushStream();
            lines_.Clear({.deleteItems = true});
        }
    });
}

} // namespace quilbase
