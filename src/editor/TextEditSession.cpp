/*
 * Copies the editor's text and size into the working annotation and decides what a commit does to
 * the document.
 */
#include "editor/TextEditSession.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr double minimumTextBox = 12;

} // namespace

void TextEditSession::takeText(const QString& text, QSizeF editorSize)
{
    annotation.text = text;
    annotation.bounds.setSize(
        QSizeF(std::max(minimumTextBox, editorSize.width()), std::max(minimumTextBox, editorSize.height())));
}

TextEditSession::Store TextEditSession::storeOnCommit(const Annotation* stored) const
{
    // Text of nothing but whitespace counts as cleared.
    if (annotation.text.trimmed().isEmpty())
        return !isNew && stored ? Store::Remove : Store::Nothing;
    if (isNew)
        return Store::Add;
    // Only the text is compared, so a changed box alone stores nothing.
    return stored && stored->text != annotation.text ? Store::Edit : Store::Nothing;
}

} // namespace orvanthelix
