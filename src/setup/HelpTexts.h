#pragma once

#include "records/Settings.h"

#include <QString>
#include <QtGlobal>

/**
 * The fixed texts and addresses of the Help menu: which manual and which web pages belong to the build's edition
 * (branding code 5, or the maker's own), and the message before the update page opens.
 */

/** The tester manual of the edition, in the program directory. */
QString testerManualPath(const Settings& settings);
/** The software-update page of the edition. */
QString updateAddress(qint16 brandingCode);
/** The new-products page of the edition. */
QString productsAddress(qint16 brandingCode);
/** The four lines shown before the update page opens, joined by CR LF. */
QString updateMessage(const QString& version, const QString& address);
