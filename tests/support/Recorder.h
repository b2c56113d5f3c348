// Recorder: a receiver of notifications for the tests of the data components.
// It records what reaches its NotifyMe as "sender:kind:handle:row", may react
// with a callback, and links to a source as a link property does, under the
// key "FSource" of its own hub (free notification included).
#pragma once

#include "QuilBase/Clsstring.h"
#include "components/data/Clscomponentnotify.h"
#include "components/data/Tcplogtarget.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class Recorder : public TComponent {
public:
    explicit Recorder(const char* name, TComponent* owner = nullptr)
        : TComponent(owner), hub(this) {
        SetName(name);
    }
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

    // The linking pattern of a link property.
    void LinkTo(TComponent* source, clsComponentNotify* sourceHub, int mask = kAllKinds) {
        if (source == linked) return;
        LinkSource(this, &hub, "FSource", linkedHub, source, sourceHub, mask);
        linked = source;
        linkedHub = sourceHub;
    }
    void Link(Recorder* source, int mask = kAllKinds) {
        LinkTo(source, source ? &source->hub : nullptr, mask);
    }

    // A linked component that goes, also unannounced by its hub.
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove) {
            hub.Forget(component);
            if (component == linked) {
                linked = nullptr;
                linkedHub = nullptr;
            }
        }
        TComponent::Notification(component, operation);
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
