/*
 * Paint draws the design-time rectangle before the inherited painting, so whatever the base class
 * draws lands on top of it.
 */
#include "dockit/Quilnullsizer.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"

TQuilNullSizer::TQuilNullSizer(TComponent* owner) : TCustomControl(owner) {}

TQuilNullSizer::~TQuilNullSizer() {
    Destroying();
}

void TQuilNullSizer::Paint() {
    quilbase::Quietly([&] {
        if (ComponentState().Contains(csDesigning)) Canvas()->Rectangle(ClientRect());
        TCustomControl::Paint();
    });
}
