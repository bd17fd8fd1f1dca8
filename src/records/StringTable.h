#pragma once

#include <QString>

class QLocale;

/** The languages of the station's string table. */
enum class StringLanguage { EnglishUS, SpanishMX, EnglishCA };

/**
 * The language `locale` asks for: Spanish for any Spanish locale, English (Canada) for en_CA, and English (United
 * States) for every other locale, C and POSIX included.
 */
StringLanguage stringLanguageOf(const QLocale& locale);

/** The language of the system's locale (stringLanguageOf), asked once: the locale does not change during a run. */
StringLanguage systemStringLanguage();

/** String `number` (101 to 180) of the station's table in the system's language; empty when it has none. */
QString stringText(int number);
QString stringText(int number, StringLanguage language);

/** The numbers of the table's texts, named by what each text is. */
namespace strings {
inline constexpr int LogTitle = 101;     // "ESD PROTECTION TEST LOG"
inline constexpr int ResultsTitle = 102; // "ESD Protection Test Results"
inline constexpr int OperatorInformation = 103;
inline constexpr int OperatorName = 104;
inline constexpr int DateCaption = 105;
inline constexpr int TimeCaption = 106;
inline constexpr int WristStrapCaption = 107;
inline constexpr int FootStrapCaption = 108;
inline constexpr int WristLowCaption = 109;
inline constexpr int FootLowCaption = 110;
inline constexpr int WristHighCaption = 111;
inline constexpr int FootHighCaption = 112;
inline constexpr int Required = 113;
inline constexpr int IfSwitch = 114;
inline constexpr int NotUsed = 115;
inline constexpr int ActionCaption = 120;
inline constexpr int ReceivedCaption = 121;
inline constexpr int WristHighTitle = 123;
inline constexpr int RightFootHighTitle = 124;
inline constexpr int LeftFootHighTitle = 125;
inline constexpr int WristLowTitle = 126;
inline constexpr int RightFootLowTitle = 127;
inline constexpr int LeftFootLowTitle = 128;
inline constexpr int CommunicationsFailureTitle = 129;
inline constexpr int ReadingsOk = 130;
inline constexpr int WristLowText = 131;
inline constexpr int LeftHeelLowText = 132;
inline constexpr int RightHeelLowText = 133;
inline constexpr int WristHighText = 134;
inline constexpr int LeftHeelHighText = 135;
inline constexpr int RightHeelHighText = 136;
inline constexpr int OkTitle = 137;
inline constexpr int CommunicationsFailureText = 138;
inline constexpr int ResultsCaption = 140;
inline constexpr int WristCaption = 141;
inline constexpr int LeftFootCaption = 142;
inline constexpr int RightFootCaption = 143;
inline constexpr int IdNotFound = 158; // the unknown-badge message's default
inline constexpr int Welcome = 159;    // the welcome message's default
inline constexpr int ScanBadge = 161;  // the scan-badge message's default
inline constexpr int TypeName = 162;
inline constexpr int TypeId = 163;
inline constexpr int TypeBadge = 164;
inline constexpr int PressButton = 165;
inline constexpr int PlugInWristStrap = 166;
inline constexpr int StepOnFootPlate = 167;
inline constexpr int SelectRockerSwitch = 168;
inline constexpr int PressAndHoldButton = 169;
inline constexpr int MultipleProblems = 170;
inline constexpr int WristIsLow = 171;
inline constexpr int LeftFootIsLow = 172;
inline constexpr int RightFootIsLow = 173;
inline constexpr int WristIsHigh = 174;
inline constexpr int LeftFootIsHigh = 175;
inline constexpr int RightFootIsHigh = 176;
inline constexpr int OrTypeName = 177;
inline constexpr int OrTypeId = 178;
inline constexpr int OrTypeBadge = 179;
inline constexpr int OrTypeNameOrId = 180;
} // namespace strings
