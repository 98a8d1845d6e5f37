#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class LanguageSwitcher;
// The security tip banner's state: which of the eight tips shows and whether the user hid
// it. Both live as long as the screen that owns the model; nothing is stored. The first tip
// and every shuffle draw an integer in [0, 8) from `draw` (the system's random source unless
// a test hands in its own); a shuffle that draws the tip shown takes the next one instead, so
// the same tip never comes twice in a row.
class SecurityTipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Safety screen's model")
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    // The tip shown: { index, icon, title, body, style }; title and body are localized
    // formats whose own ** and ` marks are for CYMarkedText.
    Q_PROPERTY(QVariantMap tip READ tip NOTIFY tipChanged)
    // Every tip in that form, in table order; new texts on a language switch.
    Q_PROPERTY(QVariant allTips READ allTipsValue NOTIFY textsChanged)
public:
    static constexpr int count = 8;

    struct Tip {
        QString icon;
        QString title;
        QString body;
        // A CYCardStyle.
        int style = 0;
    };

    // `draw(n)`: a uniformly distributed integer in [0, n); none: the system's random source.
    // The tips are worded again at `language`'s switches (not owned); none: they are not.
    explicit SecurityTipModel(std::function<int(int)> draw = {}, LanguageSwitcher *language = nullptr,
                              QObject *parent = nullptr);

    // The eight tips in their fixed order, texts in the chosen language.
    static QList<Tip> tips();

    int index() const { return m_index; }
    bool hidden() const { return m_hidden; }
    QVariantMap tip() const;
    QVariantList allTips() const;
    QVariant allTipsValue() const { return allTips(); }

    // The dice button: another tip, never the one shown.
    Q_INVOKABLE void shuffle();
    // The close button: hidden until a new screen.
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void indexChanged();
    void hiddenChanged();
    void tipChanged();
    void textsChanged();

private:
    int draw();

    std::function<int(int)> m_draw;
    int m_index = 0;
    bool m_hidden = false;
};
