/*
 * Marks controls of features not offered yet. Both marking functions set one dynamic property,
 * disable the control and give it the same tip, and the query reads that property back.
 */
#include "app/NotYetAvailable.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>

namespace orvanthelix {
namespace {

constexpr char kMark[] = "notYetAvailable";

} // namespace

QString notYetAvailableTip(const QString& what)
{
    // Every "&" goes, not only the mnemonic's: "&Teilen" becomes "Teilen (noch nicht verfügbar)".
    return QString(what).remove(QLatin1Char('&')) + QLatin1Char(' ')
        + QCoreApplication::translate("QObject", "(noch nicht verfügbar)");
}

void markNotYetAvailable(QAction* action)
{
    action->setProperty(kMark, true);
    action->setEnabled(false);
    const QString tip = notYetAvailableTip(action->text());
    action->setToolTip(tip);
    action->setStatusTip(tip);
}

void markNotYetAvailable(QAbstractButton* button, const QString& what)
{
    button->setProperty(kMark, true);
    button->setEnabled(false);
    const QString tip = notYetAvailableTip(what);
    button->setToolTip(tip);
    button->setStatusTip(tip);
}

bool isNotYetAvailable(const QObject* control)
{
    // A control without the property yields an invalid QVariant, which reads as false, as does
    // null.
    return control && control->property(kMark).toBool();
}

} // namespace orvanthelix
