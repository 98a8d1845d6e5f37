#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <span>

class Appearance;
class QJSEngine;
class QQmlEngine;

// The palette: every colour token with its light and its dark value. Screens draw text, fills
// and borders only with these (the few fixed colours left are marked where they are drawn).
//
// `danger` and `amber` are signal colours for fills, borders and symbols; too light for words on
// the light theme's pale grounds, so words in those colours use `dangerText` and `amberText`,
// which keep at least 4.5:1 against every ground the screens put them on. `onDanger` and
// `onAmber` are the ink on a `danger` or `amber` fill.
//
// In QML the singleton CYColor gives each token for the current appearance and follows its
// `dark` flag, so a change of theme or of the desktop's preference recolours every binding at
// once:   color: CYColor.ink
class CYColor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor softFill READ softFill NOTIFY darkChanged)
    Q_PROPERTY(QColor line READ line NOTIFY darkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY darkChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY darkChanged)
    Q_PROPERTY(QColor mint READ mint NOTIFY darkChanged)
    Q_PROPERTY(QColor onMint READ onMint NOTIFY darkChanged)
    Q_PROPERTY(QColor sky READ sky NOTIFY darkChanged)
    Q_PROPERTY(QColor onSky READ onSky NOTIFY darkChanged)
    Q_PROPERTY(QColor sand READ sand NOTIFY darkChanged)
    Q_PROPERTY(QColor onSand READ onSand NOTIFY darkChanged)
    Q_PROPERTY(QColor lilac READ lilac NOTIFY darkChanged)
    Q_PROPERTY(QColor onLilac READ onLilac NOTIFY darkChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY darkChanged)
    Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY darkChanged)
    Q_PROPERTY(QColor onDangerTint READ onDangerTint NOTIFY darkChanged)
    Q_PROPERTY(QColor dangerText READ dangerText NOTIFY darkChanged)
    Q_PROPERTY(QColor onDanger READ onDanger NOTIFY darkChanged)
    Q_PROPERTY(QColor amber READ amber NOTIFY darkChanged)
    Q_PROPERTY(QColor onAmber READ onAmber NOTIFY darkChanged)
    Q_PROPERTY(QColor amberText READ amberText NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor mascotWhite READ mascotWhite NOTIFY darkChanged)
    Q_PROPERTY(QColor mascotInk READ mascotInk NOTIFY darkChanged)
    Q_PROPERTY(QColor mascotPink READ mascotPink NOTIFY darkChanged)
    Q_PROPERTY(QColor mascotMint READ mascotMint NOTIFY darkChanged)

public:
    enum class Token {
        Background,
        Surface,
        SoftFill,
        Line,
        Ink,
        InkSecondary,
        Mint,
        OnMint,
        Sky,
        OnSky,
        Sand,
        OnSand,
        Lilac,
        OnLilac,
        Danger,
        DangerTint,
        OnDangerTint,
        DangerText,
        OnDanger,
        Amber,
        OnAmber,
        AmberText,
        Success,
        MascotWhite,
        MascotInk,
        MascotPink,
        MascotMint,
    };
    struct Entry {
        Token token;
        const char *name; // the QML property
        QRgb light;
        QRgb dark;
    };

    // Every token in the order above.
    static std::span<const Entry> table();
    static QColor value(Token token, bool dark);

    // Follows `appearance` (not owned, must outlive this object).
    explicit CYColor(Appearance &appearance, QObject *parent = nullptr);
    // The QML singleton: follows the appearance its engine was set up with (DesignSystem.h).
    static CYColor *create(QQmlEngine *, QJSEngine *);

    bool isDark() const { return m_dark; }
    QStringList names() const;
    // The token named `name` in the current appearance; invalid for an unknown name.
    Q_INVOKABLE QColor named(const QString &name) const;

    QColor background() const { return value(Token::Background, m_dark); }
    QColor surface() const { return value(Token::Surface, m_dark); }
    QColor softFill() const { return value(Token::SoftFill, m_dark); }
    QColor line() const { return value(Token::Line, m_dark); }
    QColor ink() const { return value(Token::Ink, m_dark); }
    QColor inkSecondary() const { return value(Token::InkSecondary, m_dark); }
    QColor mint() const { return value(Token::Mint, m_dark); }
    QColor onMint() const { return value(Token::OnMint, m_dark); }
    QColor sky() const { return value(Token::Sky, m_dark); }
    QColor onSky() const { return value(Token::OnSky, m_dark); }
    QColor sand() const { return value(Token::Sand, m_dark); }
    QColor onSand() const { return value(Token::OnSand, m_dark); }
    QColor lilac() const { return value(Token::Lilac, m_dark); }
    QColor onLilac() const { return value(Token::OnLilac, m_dark); }
    QColor danger() const { return value(Token::Danger, m_dark); }
    QColor dangerTint() const { return value(Token::DangerTint, m_dark); }
    QColor onDangerTint() const { return value(Token::OnDangerTint, m_dark); }
    QColor dangerText() const { return value(Token::DangerText, m_dark); }
    QColor onDanger() const { return value(Token::OnDanger, m_dark); }
    QColor amber() const { return value(Token::Amber, m_dark); }
    QColor onAmber() const { return value(Token::OnAmber, m_dark); }
    QColor amberText() const { return value(Token::AmberText, m_dark); }
    QColor success() const { return value(Token::Success, m_dark); }
    QColor mascotWhite() const { return value(Token::MascotWhite, m_dark); }
    QColor mascotInk() const { return value(Token::MascotInk, m_dark); }
    QColor mascotPink() const { return value(Token::MascotPink, m_dark); }
    QColor mascotMint() const { return value(Token::MascotMint, m_dark); }

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = false;
};
