#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <memory>
#include <optional>

class Appearance;
class LanguageSwitcher;
class QQmlEngine;

class SuggestionCardModel;
class SuggestionPanel;

// The panel's floating window: a frameless, always-on-top window that never takes the focus,
// at the top right of the primary screen's available area (or another corner, away from the
// application's main window: placement()), on every workspace, as tall as its card. It
// follows the panel: each presentation places it again and fades the card in, a hiding fades
// it out. Made with its own engine at the first card and kept for the life of
// the process. Its colours follow the desktop's light or dark scheme alone (`appearance`),
// never the application's theme setting. Where no compositing manager runs, the window is cut
// to the card's rounded shape (otherwise its transparent margin would show as a black box).
class SuggestionWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 328;
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 12;
    // The card's rounded fill inside the window, as NoticeCard draws it: 4 in, radius 16.
    static constexpr int cardInset = 4;
    static constexpr int cardRadius = 16;

    // None is owned; all must outlive the window.
    SuggestionWindow(SuggestionPanel &panel, Appearance &appearance, LanguageSwitcher &language,
                     QObject *parent = nullptr);
    ~SuggestionWindow() override;


    // The application's main window on screen (its frame), which the card keeps clear of; none
    // while it is not shown.
    using AvoidedWindow = std::function<std::optional<QRect>()>;
    void setAvoidedWindow(AvoidedWindow window) { m_avoided = std::move(window); }

    // Where a card of `size` goes in `area`: the first corner of the area (top right, bottom
    // right, top left, bottom left; 16 from the side, 12 from the top or bottom) where it
    // covers nothing of `avoided`; when every corner would, the bottom right, where the main
    // window's controls are fewest.
    static QRect placement(const QRect &area, const QSize &size, const std::optional<QRect> &avoided);

    // None before the first card.
    QQuickWindow *window() const { return m_window; }
    SuggestionCardModel &card() const { return *m_card; }

private:
    void present();
    void dismiss();
    bool createWindow();
    // Without a compositing manager the window's transparent margin and corners are drawn
    // black: the window is cut to the card's rounded shape instead (an X shape). With one,
    // no cut.
    void shapeWindow();

    SuggestionPanel &m_panel;
    Appearance &m_appearance;
    std::unique_ptr<SuggestionCardModel> m_card;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    AvoidedWindow m_avoided;
};
