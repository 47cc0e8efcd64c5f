// dom_document.h - the few DOM operations the web-service answers are read with, over Qt's DOM.
// Only element nodes are seen; texts come back trimmed and in Latin-1.
#pragma once

#include <memory>
#include <string>
#include <vector>

class domElementImpl_t;
class domDocumentImpl_t;

// One element of a loaded document (or none: isNull). Valid while its document lives and keeps
// the same content.
class domElement_t {
public:
    domElement_t();
    ~domElement_t();
    domElement_t(const domElement_t& other);
    domElement_t& operator=(const domElement_t& other);

    bool isNull() const;
    std::string nodeName() const;
    // The text of all descendants, trimmed, in Latin-1 (other characters become '?').
    std::string text() const;
    // The element children in document order.
    std::vector<domElement_t> childNodes() const;
    // The named attribute's value; throws comError_t when the element has no such attribute.
    std::string attribute(const char* name) const;

private:
    friend class domDocument_t;
    std::unique_ptr<domElementImpl_t> impl;
};

class domDocument_t {
public:
    domDocument_t();
    ~domDocument_t();
    domDocument_t(const domDocument_t&) = delete;
    domDocument_t& operator=(const domDocument_t&) = delete;

    // Replaces the content with the parsed text. A text that is not well-formed XML, or one that
    // holds a <!DOCTYPE> declaration, leaves the tree empty and returns false.
    bool loadXML(const std::string& bytes);
    // The root element, null when nothing is parsed.
    domElement_t documentElement() const;

private:
    std::unique_ptr<domDocumentImpl_t> impl;
};
