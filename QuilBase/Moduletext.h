// Moduletext: the older text form of a print template's configuration (the
// module text) turned into the XML text that the print engine reads today.
//
// The module text is a run of items, each ended by a TAB (TAB, LF and CR
// between items are passed over):
//
//   | item          | meaning                                                  |
//   |---------------|----------------------------------------------------------|
//   | {Name         | opens a group                                            |
//   | *Name         | opens a starred group: the next "*" or "}" closes it     |
//   | }             | closes the innermost group (and the one under a starred) |
//   | Key=Value     | a property of the innermost group                        |
//
// The outermost group becomes <Module Name="...">, a group inside "Styles"
// becomes <Style Name="...">, "Variables" becomes "Parameters", any other
// group <Name>. A property becomes <Key>escaped value</Key>, the group's name
// taken off the front of its key; Font styles become names joined by "|" and
// colours "#" and eight hexadecimal digits. Unbalanced text is closed at the
// end, and nothing else fails; a group left open at the end tells a reader
// that the text was cut short. Keys and group names are written as they stand.
#pragma once

#include "QuilBase/Clsstring.h"

namespace quilbase {

// Replaces the module text by its XML text: no declaration, no line breaks.
// False when a group was still open at the end (the XML is closed all the
// same).
bool ModuleTextToXml(clsString& text);

} // namespace quilbase
