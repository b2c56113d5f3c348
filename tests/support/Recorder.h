// Recorder: a receiver of notifications for the tests of the data components.
// It records what reaches its NotifyMe as "sender:kind:handle:row", may react
// with a callback, and links to a source as a link property does, under the
// key "FSource" of its own hub.
#pragma once

#include "QuilBase/Clsstring.h"
#include "components/Clscomponentnotify.h"
#include "components/Tcplogtarget.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class Recorder : public TComponent {
public:
    explicit Recorder(const char* name) : TComponent(nullptr), hub(this) { SetName(name); }
    ~Recorder() override { Destroying(); }

    void Dispatch(void* message) override {
        if (ReceiveNotification(this, &hub, message,
                                [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
            return;
        TComponent::Dispatch(message);
    }

    bool NotifyMe(const clsNotifyMessage* m) {
        seen.push_back(std::string(m->Sender ? m->Sender->Name().c_str() : "?") + ":" +
                       std::to_string(m->Kind) + ":" + std::to_string(m->QueryHandle) + ":" +
                       std::to_string(m->Row));
        if (m->Kind == nmSourceDestroyed) {
            hub.RemoveSource(m->Sender);
            if (m->Sender == linked) {
                linked = nullptr;
                linkedHub = nullptr;
            }
        }
        if (m->Kind == nmClientRemoved) hub.RemoveClient(m->Sender);
        if (react) react(m);
        return true;
    }

    // The linking pattern of a link property: unregister from the old
    // source's hub, register with the new one's, record the new source.
    void LinkTo(TComponent* source, clsComponentNotify* sourceHub, int mask = kAllKinds) {
        if (source == linked) return;
        if (linkedHub) linkedHub->RemoveClient(this);
        linked = source;
        linkedHub = sourceHub;
        if (sourceHub) sourceHub->AddClient(this, mask);
        hub.SetSource("FSource", source);
    }
    void Link(Recorder* source, int mask = kAllKinds) {
        LinkTo(source, source ? &source->hub : nullptr, mask);
    }

    clsComponentNotify hub;
    std::vector<std::string> seen;
    std::function<void(const clsNotifyMessage*)> react;
    TComponent* linked = nullptr;
    clsComponentNotify* linkedHub = nullptr;
};

// A log target that keeps every line it is sent while it reports connected.
class RecordingLog : public clsTcpLogTarget {
public:
    bool GetConnected() const override { return connected; }
    bool SendMessage(const quilbase::clsString& text) override {
        lines.push_back(text.ToStd());
        return true;
    }
    bool connected = true;
    std::vector<std::string> lines;
};

} // namespace testsupport
