#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class Appearance;
class QQmlEngine;

class SuggestionCardModel;
class SuggestionPanel;

// The panel's floating window: a frameless, always-on-top window that never takes the focus,
// at the top right of the primary screen's available area, on every workspace, as tall as its
// card. It follows the panel: each presentation places it again and fades the card in, a
// hiding fades it out. Made with its own engine at the first card and kept for the life of
// the process. Its colours follow the desktop's light or dark scheme alone (`appearance`),
// never the application's theme setting.
class SuggestionWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 328;
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 12;

    // Neither is owned; both must outlive the window.
    SuggestionWindow(SuggestionPanel &panel, Appearance &appearance, QObject *parent = nullptr);
    ~SuggestionWindow() override;


    // None before the first card.
    QQuickWindow *window() const { return m_window; }
    SuggestionCardModel &card() const { return *m_card; }

private:
    void present();
    void dismiss();
    bool createWindow();

    SuggestionPanel &m_panel;
    Appearance &m_appearance;
    std::unique_ptr<SuggestionCardModel> m_card;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};
