/*
 * Shows the panel's card in a Qt Quick window that is made at the first presentation and reused
 * afterwards. The panel's presented signal leads to present(), which refreshes the card model,
 * makes the window if needed, places and shapes it, and then invokes the QML side; when the panel
 * becomes invisible, dismiss() does the same for the way out. The window, its engine and the card
 * model belong to this object.
 */
#include "Suggestions/Panel/SuggestionWindow.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "Suggestions/Panel/SuggestionCardModel.h"
#include "Suggestions/Panel/X11WindowState.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Logging.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace {
const QUrl windowUrl(QStringLiteral("qrc:/qt/qml/Rovudova/Suggestions/SuggestionPanelWindow.qml"));
}

SuggestionWindow::SuggestionWindow(SuggestionPanel &panel, Appearance &appearance, LanguageSwitcher &language,
                                   QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_appearance(appearance)
    , m_card(std::make_unique<SuggestionCardModel>(panel, &language))
{
    connect(&m_panel, &SuggestionPanel::presented, this, &SuggestionWindow::present);
    // Only the change to hidden is handled here. Appearing arrives through presented, which also
    // fires when one card replaces another and visibility does not change.
    connect(&m_panel, &SuggestionPanel::visibleChanged, this, [this](bool visible) {
        if (!visible)
            dismiss();
    });
}

SuggestionWindow::~SuggestionWindow()
{
    // The window goes first, while the engine that runs its QML and the card model it reads are
    // still alive as members.
    delete m_window.data();
}

bool SuggestionWindow::createWindow()
{
    // After a failure m_window stays null, so the next presentation tries again.
    if (m_window)
        return true;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcUi) << "no graphical session: the suggestion panel cannot be shown";
        return false;
    }
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        DesignSystem::setUpEngine(*m_engine, &m_appearance);
    }
    QQmlComponent component(m_engine.get(), windowUrl);
    // Qt 6.4 crashes when a component in error is asked for an object with initial properties.
    if (!component.isReady()) {
        qCWarning(lcUi) << "the suggestion panel could not be made:" << component.errorString();
        return false;
    }
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("card"), QVariant::fromValue(m_card.get())}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qCWarning(lcUi) << "the suggestion panel could not be made:" << component.errorString();
        return false;
    }
    // Up to here the unique_ptr deletes the object on failure; from now on the destructor does,
    // through m_window.
    object.release();
    m_window = window;
    // The card grows and shrinks with its texts: the cut follows.
    connect(window, &QWindow::heightChanged, this, &SuggestionWindow::shapeWindow);
    return true;
}

void SuggestionWindow::present()
{
    // Done before the window is placed, because new texts can change the height that placement()
    // uses.
    m_card->refresh();
    if (!createWindow())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    // No screen: placed by the empty rectangle, as the panel's rule says.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (screen)
        m_window->setScreen(screen);
    m_window->setPosition(placement(area, QSize(width, m_window->height()), m_avoided ? m_avoided() : std::nullopt).topLeft());
    // The window manager reads the state when the window is mapped; the panel is mapped again
    // at every presentation after a hiding.
    m_window->create();
    X11WindowState::setSticky(*m_window);
    shapeWindow();
    QMetaObject::invokeMethod(m_window, "present");
}

void SuggestionWindow::shapeWindow()
{
    if (!m_window)
        return;
    if (X11WindowState::hasCompositor()) {
        // An empty region removes the cut of an earlier presentation, in case a compositor has
        // started since.
        m_window->setMask(QRegion());
        return;
    }
    QPainterPath card;
    // For a 328 by 120 window the cut starts at (4, 4) and measures 320 by 112.
    card.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_window->size())).adjusted(cardInset, cardInset, -cardInset, -cardInset),
                        cardRadius, cardRadius);
    m_window->setMask(QRegion(card.toFillPolygon().toPolygon()));
}

QRect SuggestionWindow::placement(const QRect &area, const QSize &size, const std::optional<QRect> &avoided)
{
    const int left = area.x() + rightMargin;
    const int right = area.x() + area.width() - size.width() - rightMargin;
    const int top = area.y() + topMargin;
    const int bottom = area.y() + area.height() - size.height() - topMargin;
    // In a 1920 by 1080 area at (0, 0), a 328 by 120 card gets right = 1920 - 328 - 16 = 1576 and
    // bottom = 1080 - 120 - 12 = 948, so its first choice is (1576, 12).
    const QRect corners[] = {QRect(QPoint(right, top), size), QRect(QPoint(right, bottom), size),
                             QRect(QPoint(left, top), size), QRect(QPoint(left, bottom), size)};
    for (const QRect &corner : corners) {
        if (!avoided || !corner.intersects(*avoided))
            return corner;
    }
    return corners[1];
}

void SuggestionWindow::dismiss()
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, "dismiss");
}
