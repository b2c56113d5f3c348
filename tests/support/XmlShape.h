// XmlShape: a one-line picture of a clsXML subtree, so a test can state the
// whole tree it expects in one string; and Repeat, for documents nested deep.
//
//   name#type[key=value,...]='text'(child,child,...)
//
// The attribute list, the text and the child list appear only when not empty;
// a document (type 0) shows only its children.
#pragma once

#include "QuilBase/Clsxml.h"

#include <string>

namespace testsupport {

std::string ChildrenShape(const quilbase::clsXML& node);

inline std::string Shape(const quilbase::clsXML& node) {
    std::string out = node.Name().ToStd() + "#" + std::to_string(node.Type());
    const quilbase::clsStrings& attributes = node.Attributes();
    if (attributes.Count() > 0) {
        out += "[";
        for (int i = 0; i < attributes.Count(); ++i) {
            if (i > 0) out += ",";
            out += attributes.KeyAt(i).ToStd() + "=" + attributes.ValueAt(i).ToStd();
        }
        out += "]";
    }
    if (!node.Text().IsEmpty()) out += "='" + node.Text().ToStd() + "'";
    if (node.ChildCount() > 0) out += "(" + ChildrenShape(node) + ")";
    return out;
}

inline std::string ChildrenShape(const quilbase::clsXML& node) {
    std::string out;
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (i > 0) out += ",";
        if (const quilbase::clsXML* child = node.ChildAt(i)) out += Shape(*child);
    }
    return out;
}

// piece written n times ("<a>" 300 times opens 300 elements).
inline std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

} // namespace testsupport
