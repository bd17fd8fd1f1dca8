/*
 * Prepares what the test window shows before a test from an employee record: the limit texts,
 * which straps are required, and the instruction. It also starts the station's start-up batch file
 * and the time synchronisation.
 */
#include "station/TestWindowStart.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "records/NumberText.h"
#include "records/RequiredStraps.h"
#include "records/StringTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#ifndef ESD_TIME_SERVER
#define ESD_TIME_SERVER "pool.ntp.org"
#endif

namespace {

// Joins the numbered strings with ", " and ends with a point.
QString instructionOf(std::initializer_list<int> strings)
{
    QStringList parts;
    for (int number : strings)
        parts << stringText(number);
    return parts.join(QStringLiteral(", ")) + u'.';
}

// The server name is fixed at build time; anything but a plain host name could reach ntpdate as an option.
bool isHostName(const QString& name)
{
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && host.match(name).hasMatch();
}

} // namespace

QString lowLimitText(float limit)
{
    // A limit of 0 or less, or one that is not a number, shows "DipSw". Otherwise the low limit is
    // rounded half up to two decimals: 0.126 gives floor(13.1) / 100 = 0.13, and 0.504 gives 0.5.
    if (!(limit > 0))
        return QStringLiteral("DipSw");
    const double cut = std::floor((double(limit) + 0.005) * 100) / 100;
    return numtext::basicSingle(float(cut)) + QStringLiteral(" Meg");
}

QString highLimitText(float limit)
{
    if (!(limit > 0))
        return QStringLiteral("DipSw");
    // The high limit is shown without rounding.
    return numtext::basicSingle(limit) + QStringLiteral(" Meg");
}

StrapsShown strapsShown(const EmployeeRecord& e)
{
    StrapsShown s;
    s.wristLo = lowLimitText(e.WristMin);
    s.footLo = lowLimitText(e.FootMin);
    s.wristHi = highLimitText(e.WristMax);
    s.footHi = highLimitText(e.FootMax);
    s.instruction = instructionOf({strings::PlugInWristStrap, strings::StepOnFootPlate, strings::PressAndHoldButton});
    // "Required" is set from each enable flag first. The switch then overrides it for a strap that
    // is not used, or when neither strap is required.
    if (e.WristEnable == -1)
        s.wristUsed = stringText(strings::Required);
    if (e.FootEnable == -1)
        s.footUsed = stringText(strings::Required);
    switch (requiredStraps(e.WristEnable, e.FootEnable)) {
    case RequiredStraps::HeelsOnly:
        s.wristEnabled = false;
        s.wristUsed = stringText(strings::NotUsed);
        s.instruction = instructionOf({strings::StepOnFootPlate, strings::PressAndHoldButton});
        break;
    case RequiredStraps::WristOnly:
        s.footEnabled = false;
        s.footUsed = stringText(strings::NotUsed);
        s.instruction = instructionOf({strings::PlugInWristStrap, strings::PressAndHoldButton});
        break;
    case RequiredStraps::Neither:
        s.wristUsed = s.footUsed = stringText(strings::IfSwitch);
        break;
    case RequiredStraps::Both:
        break;
    }
    return s;
}

void runStartUpBatchFiles(const QString& programDir)
{
    const auto exists = [&](const QString& name) { return QFileInfo(resolveInDir(programDir, name)).isFile(); };
    // Each file is looked up in the program directory. SYNCH.BAT is started itself, while NET.BAT
    // or NET.PIF only triggers ntpdate with the built-in server; their contents are never run.
    if (exists(QStringLiteral("SYNCH.BAT")))
        processStarter().start(resolveInDir(programDir, QStringLiteral("SYNCH.BAT")));
    if (exists(QStringLiteral("NET.BAT")) || exists(QStringLiteral("NET.PIF"))) {
        const QString server = QStringLiteral(ESD_TIME_SERVER);
        if (isHostName(server))
            processStarter().start(QStringLiteral("ntpdate"), {QStringLiteral("-u"), server});
    }
}
