/*
 * Shows the monitor question in a dialog that does not block and passes the answer to one of two
 * handlers. At most one question is open: a new one first closes the last, and closing cuts the
 * handlers off before the dialog goes.
 */
#include "platform/windows/GamingMonitorPrompt.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace orvanthelix::windows {

DialogGamingMonitorPrompt::~DialogGamingMonitorPrompt()
{
    close();
}

void DialogGamingMonitorPrompt::open(const QStringList& monitors, std::function<void(int index)> chosen,
    std::function<void()> rejected)
{
    close();
    auto* dialog = new QInputDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("gamingMonitorDialog"));
    // The texts belong to the recorder that asks.
    dialog->setWindowTitle(
        QCoreApplication::translate("orvanthelix::windows::WindowsGamingRecorder", "Spielmonitor freigeben"));
    dialog->setLabelText(QCoreApplication::translate("orvanthelix::windows::WindowsGamingRecorder",
        "Diesen Monitor erst nach der Freigabe für das Vollbildspiel verwenden:"));
    dialog->setComboBoxItems(monitors);
    dialog->setComboBoxEditable(false);
    // The picked text is mapped back to its index, so the monitors' texts must differ. With the
    // dialog as context, both connections end when it is deleted.
    m_answers = {QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [monitors, chosen = std::move(chosen)](const QString& picked) {
                         chosen(int(monitors.indexOf(picked)));
                     }),
        QObject::connect(dialog, &QDialog::rejected, dialog, std::move(rejected))};
    m_dialog = dialog;
    dialog->open();
}

void DialogGamingMonitorPrompt::close()
{
    if (!m_dialog)
        return;
    QInputDialog* dialog = m_dialog;
    m_dialog = nullptr;
    // Closing without an answer: neither handler may run any more.
    for (const QMetaObject::Connection& answer : m_answers)
        QObject::disconnect(answer);
    // Closing a visible QDialog emits rejected(), so the handlers had to be disconnected first.
    dialog->close();
}

} // namespace orvanthelix::windows
