/*
 * Picks the Help menu's manual path and web addresses by edition. A branding code equal to
 * kPartnerEdition selects the partner's, and any other code selects the maker's. The four
 * addresses come from macros that a build may define; otherwise the defaults below apply.
 * updateMessage joins the version and the address into lines separated by CR LF.
 */
#include "setup/HelpTexts.h"

// The addresses are fixed when the program is built (see the README).
#ifndef ESD_PARTNER_UPDATE_ADDRESS
#define ESD_PARTNER_UPDATE_ADDRESS "https://www.example.com/orvane/updates"
#endif
#ifndef ESD_MAKER_UPDATE_ADDRESS
#define ESD_MAKER_UPDATE_ADDRESS "https://www.example.com/kestrova/updates"
#endif
#ifndef ESD_PARTNER_PRODUCTS_ADDRESS
#define ESD_PARTNER_PRODUCTS_ADDRESS "https://www.example.com/orvane/products"
#endif
#ifndef ESD_MAKER_PRODUCTS_ADDRESS
#define ESD_MAKER_PRODUCTS_ADDRESS "https://www.example.com/kestrova/products"
#endif

namespace {
constexpr qint16 kPartnerEdition = 5;
}

QString testerManualPath(const Settings& settings)
{
    // Both paths come from the settings, so only the branding code decides between them.
    return settings.BrandingCode == kPartnerEdition ? settings.PartnerManualPath : settings.MakerManualPath;
}

QString updateAddress(qint16 brandingCode)
{
    return brandingCode == kPartnerEdition ? QStringLiteral(ESD_PARTNER_UPDATE_ADDRESS)
                                           : QStringLiteral(ESD_MAKER_UPDATE_ADDRESS);
}

QString productsAddress(qint16 brandingCode)
{
    return brandingCode == kPartnerEdition ? QStringLiteral(ESD_PARTNER_PRODUCTS_ADDRESS)
                                           : QStringLiteral(ESD_MAKER_PRODUCTS_ADDRESS);
}

// The address comes after the last line break, preceded by a single blank.
QString updateMessage(const QString& version, const QString& address)
{
    return QStringLiteral("This is Kestrova version ") + version + QStringLiteral(".\r\n") +
           QStringLiteral("Please close this Kestrova program before installing any updates.\r\n") +
           QStringLiteral("If your web brouser does not automatically open, then go to \r\n") + u' ' + address;
}
