// Tcplogtarget: where the archive component sends its log lines.
//
// The TCP client of the remote archive implements this; the archive component
// only asks whether it is connected and hands it one raw text per line.
#pragma once

#include "QuilBase/Clsstring.h"

class clsTcpLogTarget {
public:
    virtual ~clsTcpLogTarget() = default;
    virtual bool GetConnected() const = 0;
    // Sends the text's bytes as they are; the answer is a success flag that
    // the archive component ignores.
    virtual bool SendMessage(const quilbase::clsString& text) = 0;
};
