/*
 * Hands QML's calls straight to the C++ text fillers and keeps no state of its own.
 */
#include "DesignSystem/L10nQml.h"

#include "DesignSystem/MarkedText.h"
#include "Support/Localization.h"

QString L10nQml::fill(const QString &format, const QVariantList &args) const { return L10n::fill(format, args); }

QString L10nQml::styled(const QString &format, const QVariantList &args) const { return MarkedText::styledText(format, args); }
