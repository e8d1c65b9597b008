#include "gaming/GamingPanel.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingController.h"

#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace orvanthelix {

GamingPanel::GamingPanel(GamingController* controller, QWidget* parent, ReplaySession*, bool embedded)
    : QDialog(parent, embedded ? Qt::Widget : Qt::Dialog)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("gamingPanel"));
    setWindowTitle(tr("Blackbox"));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("gamingPanelStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    if (controller) {
        m_status->setText(controller->statusText());
        connect(controller, &GamingController::statusChanged, m_status, &QLabel::setText);
    }

    const QSettings settings;
    QVariantMap stored;
    for (const QLatin1StringView key : settingKeys::blackboxKeys())
        stored.insert(key, readSetting(settings, key));
    loadValues(stored);
}

GamingPanel::~GamingPanel() = default;

void GamingPanel::loadValues(const QVariantMap& values)
{
    const QVariantMap defaults = blackboxSettingDefaults();
    pendingValues.clear();
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        pendingValues.insert(it.key(), values.value(it.key(), it.value()));
}

QString GamingPanel::statusText() const
{
    return m_status->text();
}

} // namespace orvanthelix
