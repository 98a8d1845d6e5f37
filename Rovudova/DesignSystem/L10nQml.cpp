#include "L10nQml.h"

#include "Localization.h"

QString L10nQml::fill(const QString &format, const QVariantList &args) const { return L10n::fill(format, args); }
