// A document read straight from a request's text before its op runs. While a
// GivenDocument lives, the op's first read of its payload's "document" takes
// that document instead; the request's payload then holds no "document". Only
// a valid document is given, so the op's own reading could not have failed.
//
//   GivenDocument<MockupDoc> given(doc);   // around the op's dispatch
//   if (MockupDoc* doc = GivenDocument<MockupDoc>::take()) ...   // in the op
#pragma once

#include <utility>

namespace vx {

template <class Document>
class GivenDocument {
public:
    explicit GivenDocument(Document& document) noexcept : previous_(std::exchange(current(), &document)) {}
    ~GivenDocument() { current() = previous_; }
    GivenDocument(const GivenDocument&) = delete;
    GivenDocument& operator=(const GivenDocument&) = delete;

    // The document given on this thread, once; null when none was given or
    // it was taken.
    static Document* take() noexcept { return std::exchange(current(), nullptr); }
    // Whether a document is given and not yet taken.
    static bool given() noexcept { return current() != nullptr; }

private:
    static Document*& current() noexcept {
        thread_local Document* document = nullptr;
        return document;
    }

    Document* previous_;
};

}  // namespace vx
