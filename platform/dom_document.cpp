// dom_document.cpp - domDocument_t and domElement_t on QDomDocument.
#include "platform/dom_document.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QString>

#include <algorithm>
#include <cctype>

#include "platform/com_error.h"

// Wraps Qt's DOM so that callers handle only standard strings and vectors. loadXML fills the
// document, documentElement hands out its root, and childNodes walks down from there, each step
// giving a new wrapper around a Qt node handle. Text goes out through latin1Of, and a missing
// attribute raises comError_t instead of reading as empty.
class domElementImpl_t {
public:
    QDomElement element;
};

class domDocumentImpl_t {
public:
    QDomDocument doc;
};

namespace {
std::string latin1Of(const QString& s) {
    const QByteArray bytes = s.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A document type declaration may define entities; answers never need one.
bool holdsDocumentType(const std::string& bytes) {
    // Must stay in lower case, since only the document's characters are folded before comparing.
    // The search covers all the bytes, so the mark inside a comment or CDATA section counts too.
    static const std::string mark = "<!doctype";
    auto it = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == b; });
    return it != bytes.end();
}

constexpr int32_t E_FAIL_CODE = int32_t(0x80004005u);
}  // namespace

domElement_t::domElement_t() : impl(std::make_unique<domElementImpl_t>()) {}
domElement_t::~domElement_t() = default;
// The wrapper is new but the QDomElement in it is a shared handle: both copies refer to the same
// node, and no subtree is cloned.
domElement_t::domElement_t(const domElement_t& other) : impl(std::make_unique<domElementImpl_t>(*other.impl)) {}
domElement_t& domElement_t::operator=(const domElement_t& other) {
    *impl = *other.impl;
    return *this;
}

bool domElement_t::isNull() const { return impl->element.isNull(); }
std::string domElement_t::nodeName() const { return latin1Of(impl->element.nodeName()); }
std::string domElement_t::text() const { return latin1Of(impl->element.text().trimmed()); }

std::vector<domElement_t> domElement_t::childNodes() const {
    std::vector<domElement_t> out;
    for (QDomElement c = impl->element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        out.emplace_back();
        out.back().impl->element = c;
    }
    return out;
}

std::string domElement_t::attribute(const char* name) const {
    const QString key = QString::fromLatin1(name);
    // Qt returns an empty string for a missing attribute as well as for an empty one, so presence
    // is tested first. An attribute that is present but empty returns "".
    if (impl->element.isNull() || !impl->element.hasAttribute(key))
        throw comError_t(E_FAIL_CODE, "Unspecified error", "dom", std::string("attribute missing: ") + name);
    return latin1Of(impl->element.attribute(key));
}

domDocument_t::domDocument_t() : impl(std::make_unique<domDocumentImpl_t>()) {}
domDocument_t::~domDocument_t() = default;

bool domDocument_t::loadXML(const std::string& bytes) {
    // Cleared before any check, so that a refused text does not leave the previous tree readable.
    impl->doc.clear();
    if (holdsDocumentType(bytes)) return false;
    // Parsed into a separate document, so nothing from a failed parse reaches the member.
    QDomDocument parsed;
    if (!parsed.setContent(QByteArray(bytes.data(), qsizetype(bytes.size())))) return false;
    impl->doc = parsed;
    return true;
}

domElement_t domDocument_t::documentElement() const {
    domElement_t root;
    root.impl->element = impl->doc.documentElement();
    return root;
}
