/*
 * Edits work on a copy of m_state: the copy is changed, its shared dimension scale is kept
 * consistent, and pushState validates it and pushes a command. The push itself runs the command's
 * redo, which comes back through applyCommandState to replace m_state and emit changed(), so no
 * edit assigns m_state directly. Undo takes the same way back. setState and clear go around this:
 * they empty the undo stack and replace m_state themselves.
 */
#include "document/Document.h"

#include "document/Dimension.h"
#include "document/DocumentCommand.h"
#include "document/DocumentValidation.h"
#include "document/ImageBudget.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace orvanthelix {
namespace {

constexpr int undoLimit = 100;

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qsizetype indexOfObject(const DocumentState& state, const QString& id)
{
    const auto found = std::find_if(state.annotations.cbegin(), state.annotations.cend(),
        [&](const Annotation& object) { return object.id == id; });
    return found == state.annotations.cend() ? -1 : found - state.annotations.cbegin();
}

bool hasDimension(const DocumentState& state)
{
    return std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.kind == AnnotationDimension; });
}

// After a dimension left the document: the other dimensions keep their
// labels and the scale, which goes only with the last of them.
void releaseDimension(DocumentState& state, const QString& id)
{
    // With the reference cleared and the scale kept, editing one of the remaining dimensions no
    // longer redefines the scale.
    if (state.dimensionScale.reference == id)
        state.dimensionScale.reference.clear();
    // Looks at the list as it is now, so callers must remove or replace the object first;
    // otherwise the old dimension would still count and keep the scale alive.
    if (!hasDimension(state))
        state.dimensionScale = DimensionScale();
}

} // namespace

Document::Document(QObject* parent)
    : QObject(parent)
    , m_undoStack(this)
{
    // QUndoStack accepts a limit only while it is empty, hence here. Beyond the limit the oldest
    // commands are dropped, each with the two states it holds.
    m_undoStack.setUndoLimit(undoLimit);
}

Document::~Document() = default;

const DocumentState& Document::state() const
{
    return m_state;
}

QUndoStack* Document::undoStack()
{
    return &m_undoStack;
}

bool Document::setState(DocumentState state)
{
    QString error;
    if (!validateDocumentState(state, &error))
        return fail(error);
    if (!hasValidDimensionScale(state))
        return fail(QCoreApplication::translate("QObject", "Der Maßstab der Bemaßung ist ungültig."));
    ensureUnitPixelRatio(state.baseImage);
    ensureUnitPixelRatio(state.background.image);
    for (qsizetype i = 0; i < state.annotations.size(); ++i) {
        // at() reads without detaching; the non-const operator[] would copy a list still shared
        // with the caller, so it is used only for an image that has to change.
        if (!state.annotations.at(i).image.isNull() && state.annotations.at(i).image.devicePixelRatio() != 1)
            ensureUnitPixelRatio(state.annotations[i].image);
    }
    m_backgroundMergeKey = -1;
    m_undoStack.clear();
    m_state = std::move(state);
    Q_EMIT changed();
    // Set after changed(), so that an edit pushed meanwhile by a directly connected slot also
    // counts as the clean state.
    m_undoStack.setClean();
    return true;
}

bool Document::setImage(QImage image)
{
    DocumentState state;
    state.id = freshId();
    state.baseImage = std::move(image);
    return setState(std::move(state));
}

void Document::clear()
{
    m_backgroundMergeKey = -1;
    m_undoStack.clear();
    m_state = DocumentState();
    Q_EMIT changed();
    m_undoStack.setClean();
}

bool Document::addObject(Annotation object)
{
    ensureUnitPixelRatio(object.image);
    // The id has to exist before setReferenceMeasure runs, because the scale names its defining
    // dimension by id.
    if (object.id.isEmpty())
        object.id = freshId();
    DocumentState next = m_state;
    if (object.kind == AnnotationDimension) {
        // The first dimension defines the scale with its typed measure.
        if (next.dimensionScale.unitsPerPixel == 0 && !setReferenceMeasure(next, object))
            return fail(tr("Gib für das Referenzmaß eine positive Zahl mit optionaler Einheit ein."));
        // Comes after the scale is settled, since a label without typed input is computed from it.
        updateDimensionLabel(object, next);
    }
    next.annotations.append(std::move(object));
    return pushState(std::move(next), tr("Objekt hinzufügen"), -1);
}

bool Document::editObject(const QString& id, Annotation object)
{
    ensureUnitPixelRatio(object.image);
    DocumentState next = m_state;
    const qsizetype index = indexOfObject(next, id);
    if (index < 0)
        return fail(tr("Das zu bearbeitende Objekt existiert nicht."));
    // Whatever id the caller passed is overwritten, so the scale's reference to this object stays
    // good.
    object.id = id;
    const bool wasDimension = next.annotations.at(index).kind == AnnotationDimension;

    if (object.kind == AnnotationDimension) {
        const DimensionScale previous = next.dimensionScale;
        // The reference redefines the scale; an object that becomes the only
        // dimension defines it, as the first one added does.
        const bool definesScale = previous.reference == id || previous.unitsPerPixel == 0;
        if (definesScale) {
            if (!setReferenceMeasure(next, object))
                return fail(tr("Gib für das Referenzmaß eine positive Zahl mit optionaler Einheit ein."));
            const bool scaleChanged = !(next.dimensionScale.unitsPerPixel == previous.unitsPerPixel)
                || next.dimensionScale.format != previous.format;
            if (scaleChanged) {
                // Dimensions with typed input show that text and need no relabelling. If a
                // reference of 200 pixels goes from "2 m" to "4 m", the scale goes from 0.01 to
                // 0.02 m per pixel, and a 50 pixel dimension from 0.5 m to 1 m.
                for (Annotation& other : next.annotations) {
                    if (other.kind == AnnotationDimension && other.input.isEmpty())
                        updateDimensionLabel(other, next);
                }
            }
        }
        updateDimensionLabel(object, next);
        next.annotations[index] = std::move(object);
    } else {
        next.annotations[index] = std::move(object);
        if (wasDimension)
            releaseDimension(next, id);
    }
    return pushState(std::move(next), tr("Objekt bearbeiten"), -1);
}

bool Document::reorderObject(const QString& id, int delta)
{
    const qsizetype index = indexOfObject(m_state, id);
    if (index < 0)
        return fail(tr("Das zu verschiebende Objekt existiert nicht."));
    const qsizetype last = m_state.annotations.size() - 1;
    // The sum is taken in 64 bits so that a large delta cannot overflow. With four objects, index
    // 1 and delta 10 give 11, clamped to 3; delta -5 gives -4, clamped to 0. last is at least 0
    // here, as the object was found.
    const qsizetype target = std::clamp<qint64>(qint64(index) + delta, 0, last);
    if (target == index)
        return true;
    DocumentState next = m_state;
    next.annotations.move(index, target);
    return pushState(std::move(next), tr("Objektreihenfolge ändern"), -1);
}

bool Document::removeObject(const QString& id)
{
    DocumentState next = m_state;
    const qsizetype index = indexOfObject(next, id);
    if (index < 0)
        return fail(tr("Das zu löschende Objekt existiert nicht."));
    const bool wasDimension = next.annotations.at(index).kind == AnnotationDimension;
    next.annotations.removeAt(index);
    if (wasDimension)
        releaseDimension(next, id);
    return pushState(std::move(next), tr("Objekt löschen"), -1);
}

bool Document::setBackground(BackgroundStyle style)
{
    if (style == m_state.background)
        return true;
    ensureUnitPixelRatio(style.image);
    DocumentState next = m_state;
    next.background = std::move(style);
    return pushState(std::move(next), tr("Hintergrund bearbeiten"), m_backgroundMergeKey);
}

bool Document::setCrop(QRect rect)
{
    if (rect == m_state.crop)
        return true;
    DocumentState next = m_state;
    next.crop = rect;
    return pushState(std::move(next), tr("Bild zuschneiden"), -1);
}

bool Document::applyStyleToAll(const StyleChange& change)
{
    DocumentState next = m_state;
    bool anyChanged = false;
    for (qsizetype i = 0; i < next.annotations.size(); ++i) {
        const Annotation& current = next.annotations.at(i);
        if (!findStyleProperty(current.kind, change.property))
            continue;
        // Edited as a copy, so that the list, still shared with m_state, detaches only once an
        // object really changes.
        Annotation edited = current;
        if (applyStyleProperty(edited, change)) {
            next.annotations[i] = std::move(edited);
            anyChanged = true;
        }
    }
    if (!anyChanged)
        return true;
    return pushState(std::move(next), tr("Objektstile ändern"), -1);
}

bool Document::applyStyleToAll(const QString& property, const QVariant& value)
{
    return applyStyleToAll(StyleChange{property, value});
}

bool Document::pushState(DocumentState next, const QString& text, int mergeKey)
{
    QString error;
    if (!validateDocumentState(next, &error))
        return fail(error);
    // Every stored state must be one that can be saved and opened again.
    if (!hasValidDimensionScale(next))
        return fail(QCoreApplication::translate("QObject", "Der Maßstab der Bemaßung ist ungültig."));
    // m_state is copied as the before state while still unchanged; push then calls redo() at once
    // and so applies next. The stack owns the command, and the push discards commands that were
    // undone.
    m_undoStack.push(new DocumentCommand(text, this, m_state, std::move(next), mergeKey));
    return true;
}

bool Document::fail(const QString& message)
{
    Q_EMIT operationFailed(message);
    return false;
}

// Leaves the undo stack alone, because it runs inside the stack's own push, undo and redo.
void Document::applyCommandState(const DocumentState& state)
{
    m_state = state;
    Q_EMIT changed();
}

} // namespace orvanthelix
