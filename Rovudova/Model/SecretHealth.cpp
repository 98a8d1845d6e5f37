/*
 * Turns a health level into what the user sees, a label and a colour, through two independent
 * switches over a plain integer; a number outside 1 to 4 is shown as safe.
 */
#include "Model/SecretHealth.h"

#include "Support/Localization.h"

QString healthLabel(int level)
{
    switch (level) {
    case Health::exposed:
        return Tr::tr("Bị lộ · cần rotate");
    case Health::expired:
        return Tr::tr("Đã hết hạn");
    case Health::rotationDue:
        return Tr::tr("Đến hạn rotate");
    case Health::expiringSoon:
        return Tr::tr("Sắp hết hạn");
    default:
        return Tr::tr("An toàn");
    }
}

Health::Rgb healthColor(int level, bool darkAppearance)
{
    switch (level) {
    case Health::exposed:
        // The design system's danger red.
        return darkAppearance ? Health::Rgb{255, 123, 123} : Health::Rgb{255, 107, 107};
    // Expired and rotation due share one colour, so only their labels tell them apart.
    case Health::expired:
    case Health::rotationDue:
        return {255, 159, 67};
    case Health::expiringSoon:
        return {255, 194, 75};
    default:
        // The design system's fixed mint.
        return {79, 209, 165};
    }
}
