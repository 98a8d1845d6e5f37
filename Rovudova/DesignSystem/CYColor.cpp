/*
 * Keeps the palette in one constant table and serves it to C++ and QML. value() picks a row by the
 * token's number and a column by the dark flag; the QML properties and named() go through it with
 * the flag this object holds. That flag is a copy of the appearance's, kept in step by its signal,
 * and darkChanged makes QML read the colour properties again.
 */
#include "DesignSystem/CYColor.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"

#include <QQmlEngine>

#include <array>

namespace {

using T = CYColor::Token;

// Light and dark value of each token. Mint, amber, the inks on the danger and amber fills and
// the four mascot colours are the same in both.
constexpr std::array<CYColor::Entry, 27> tokens{{
    {T::Background, "background", 0xFFF2F8F5, 0xFF0B1A1B},
    {T::Surface, "surface", 0xFFFFFFFF, 0xFF132A2B},
    {T::SoftFill, "softFill", 0xFFDCEDE7, 0xFF1B3536},
    {T::Line, "line", 0xFFC9DDD8, 0xFF2E5553},
    {T::Ink, "ink", 0xFF0E2A2B, 0xFFEAF4F1},
    {T::InkSecondary, "inkSecondary", 0xFF4F6B6A, 0xFF9DB8B4},
    {T::Mint, "mint", 0xFF4FD1A5, 0xFF4FD1A5},
    {T::OnMint, "onMint", 0xFF0E2A2B, 0xFF0B1A1B},
    {T::Sky, "sky", 0xFFCDE7FF, 0xFF1A3247},
    {T::OnSky, "onSky", 0xFF0E2A2B, 0xFFCDE7FF},
    {T::Sand, "sand", 0xFFFFF1D6, 0xFF3A3220},
    {T::OnSand, "onSand", 0xFF0E2A2B, 0xFFFFE1A3},
    {T::Lilac, "lilac", 0xFFE6DEFF, 0xFF2B2547},
    {T::OnLilac, "onLilac", 0xFF0E2A2B, 0xFFD9CEFF},
    {T::Danger, "danger", 0xFFFF6B6B, 0xFFFF7B7B},
    {T::DangerTint, "dangerTint", 0xFFFFE3E3, 0xFF3D2224},
    {T::OnDangerTint, "onDangerTint", 0xFF5A1414, 0xFFFFD6D6},
    {T::DangerText, "dangerText", 0xFFB8322F, 0xFFFF7B7B},
    {T::OnDanger, "onDanger", 0xFF2A0B0B, 0xFF2A0B0B},
    {T::Amber, "amber", 0xFFFFC24B, 0xFFFFC24B},
    {T::OnAmber, "onAmber", 0xFF3A2A00, 0xFF3A2A00},
    {T::AmberText, "amberText", 0xFF8A5A00, 0xFFFFC24B},
    {T::Success, "success", 0xFF1F6B52, 0xFF7FE3C0},
    {T::MascotWhite, "mascotWhite", 0xFFFFFFFF, 0xFFFFFFFF},
    {T::MascotInk, "mascotInk", 0xFF0E2A2B, 0xFF0E2A2B},
    {T::MascotPink, "mascotPink", 0xFFFF9A9A, 0xFFFF9A9A},
    {T::MascotMint, "mascotMint", 0xFF4FD1A5, 0xFF4FD1A5},
}};

// value() uses a token as an index without searching, so a row out of place would hand out another
// token's colour. Checked while compiling; a new token needs its row at the same position and a
// larger array size.
constexpr bool inTokenOrder()
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (static_cast<std::size_t>(tokens[i].token) != i)
            return false;
    }
    return true;
}
static_assert(inTokenOrder(), "the table must list the tokens in the order of CYColor::Token");

} // namespace

std::span<const CYColor::Entry> CYColor::table() { return tokens; }

// Ink is number 4, so its dark value comes from tokens[4], 0xFFEAF4F1. The token must be one of
// the enumerators, as the index is not checked.
QColor CYColor::value(Token token, bool dark)
{
    const Entry &entry = tokens[static_cast<std::size_t>(token)];
    return QColor::fromRgba(dark ? entry.dark : entry.light);
}

CYColor::CYColor(Appearance &appearance, QObject *parent)
    : QObject(parent)
    , m_dark(appearance.isDark())
{
    // The initializer above copies the present state, since the signal reports only later changes.
    connect(&appearance, &Appearance::darkChanged, this, [this](bool dark) {
        if (m_dark == dark)
            return;
        // Set before the signal, because bindings read the colours again while it is being sent.
        m_dark = dark;
        Q_EMIT darkChanged();
    });
}

// Made without a parent: the QML engine owns the singleton its factory returns. Each engine gets
// its own, tied to that engine's appearance.
CYColor *CYColor::create(QQmlEngine *engine, QJSEngine *) { return new CYColor(DesignSystem::appearanceOf(engine)); }

QStringList CYColor::names() const
{
    QStringList list;
    for (const Entry &entry : tokens)
        list.append(QString::fromLatin1(entry.name));
    return list;
}

// Matches the exact letter case. QML does not see the flag being read inside this call, so a
// binding that uses it must also read `dark` to follow a change of theme.
QColor CYColor::named(const QString &name) const
{
    for (const Entry &entry : tokens) {
        if (name == QLatin1String(entry.name))
            return value(entry.token, m_dark);
    }
    return {};
}
