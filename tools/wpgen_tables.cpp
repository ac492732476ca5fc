// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wpgen_tables.h"

namespace wpgen {
namespace {

enum CountryIndex {
  USA, CAN, MEX, GBR, IRL, DEU, FRA, ITA, ESP, PRT, BEL, NLD, CHE, AUT, FIN, SWE, NOR, DNK,
  POL, CZE, HUN, ROU, HRV, SVN, RUS, UKR, JPN, KOR, AUS, NZL, ARG, BRA, CHL, URY, ZAF, ISR,
  IND, IDN, PHL,
};

enum NameGroup { kEnglish, kGerman, kFrench, kItalian, kIberian, kDutch, kNordic, kEastern, kJapanese, kOther };

constexpr const char* kFirstNames[] = {
    "John|Mike|Bob|Jim|Bill|Dave|Tom|Steve|Paul|Mark|Gary|Joe|Dan|Rick|Ken|Larry|Ron|Jerry|Frank|Al|Mary|Linda|"
    "Susan|Karen|Nancy|Carol|Ann|Betty|Judy|Barbara|Patricia|Elizabeth|Jennifer|Bruce|Graham|Ian|Trevor|Colin|"
    "Nigel|Alan|Derek|Shane|Christopherus|Bartholomew",
    "Peter|Hans|Klaus|Wolfgang|Uwe|Dieter|Juergen|J\x81rgen|Heinz|Manfred|Horst|Gerhard|Sabine|Ursula|Matthias|"
    "Maximilian|Franz|Josef|Andreas|Stefan",
    "Jean|Pierre|Michel|Andr\x82|Philippe|Christophe|Fran\x87ois|Sylvie|Nathalie|Alain|Bernard|Luc|Yves",
    "Marco|Giuseppe|Giovanni|Luca|Paolo|Alessandro|Francesca|Roberto|Massimo|Giorgio",
    "Jose|Antonio|Manuel|Javier|Carmen|Joao|Rui|Carlos|Jorge|Ricardo|Eduardo|Fernando|Gustavo|Rodrigo|Pilar",
    "Jan|Piet|Kees|Wim|Luc|Dirk|Geert|Pieter|Johan|Marieke",
    "Lars|Anders|Bj\x94rn|Erik|Nils|Ingrid|Mikko|Jukka|Timo|Pekka|Jens|Ole|S\x94ren|Kari",
    "Andrzej|Tomasz|Pavel|Jiri|Laszlo|Istvan|Ion|Goran|Sergei|Vladimir|Aleksandr|Dmitri|Oleg|Yuri|Olga|"
    "Konstantin|Mykola",
    "Hiroshi|Takeshi|Kenji|Yoshio|Masahiro|Akira|Keiko|Shigeru|Tadashi",
    "Min-jun|Sung-ho|Moshe|Yossi|Rajesh|Suresh|Budi|Reynaldo|Sione|Thabo|Pieter|Konstantinos",
};

constexpr Country kCountries[] = {
    {"USA", "NOAM", "#NCA.CA|#SCA.CA|#NTX.TX|#STX.TX|#EMA.MA|#WPA.PA|#NFL.FL|#WWA.WA|#SEMI.MI|#NLI.NY|#MDC.MD|#NOH.OH",
     "Springfield|Riverside|Fairview|Madison|Georgetown|Salem|Clinton|Greenville|Bristol|Dover|Ashland|"
     "Oak Ridge|Lake Forest|San Mateo|Boulder|Ann Arbor|Palo Alto|Mountain View|Colorado Springs|"
     "North Little Rock|Rancho Palos Verdes|Winston-Salem",
     ZipShape::kDigits5, kEnglish},
    {"CAN", "NOAM", "#ON|#QC|#BC|#AB|#NS|#MB", "Kingston|Sherbrooke|Kamloops|Red Deer|Truro|Brandon|Trois-Rivieres",
     ZipShape::kLetterDigit, kEnglish},
    {"MEX", "NOAM", "#JAL|#NL|#DF", "Guadalajara|Monterrey|Puebla|Merida", ZipShape::kDigits5, kIberian},
    {"GBR", "EU", "#32|#24|#11|#45|#56", "Reading|Swindon|Harrogate|Truro|Dundee|Aberystwyth|Bury St Edmunds",
     ZipShape::kOutwardInward, kEnglish},
    {"IRL", "EU", "#DUB|#COR", "Galway|Kilkenny|Athlone", ZipShape::kOutwardInward, kEnglish},
    {"DEU", "EU", "#BAY|#NRW|#HES|#BW|#NDS|#SAX|#BLN|#SH",
     "Bielefeld|Wuppertal|Rosenheim|Kassel|Goettingen|Freiburg|Oldenburg|Zwickau|Kiel|Neustadt an der Weinstrasse",
     ZipShape::kDigits5, kGerman},
    {"FRA", "EU", "#IDF|#PACA|#ARA|#OCC|#NAQ|#HDF|#GES", "Grenoble|Limoges|Amiens|Perpignan|Metz|Angers|Saint-Etienne",
     ZipShape::kDigits5, kFrench},
    {"ITA", "EU", "#LOM|#LAZ|#TOS|#PIE|#VEN|#SIC|#EMR", "Bergamo|Perugia|Lucca|Novara|Treviso|Catania|Modena",
     ZipShape::kDigits5, kItalian},
    {"ESP", "EU", "#MAD|#CAT|#AND|#VAL|#GAL", "Alcala de Henares|Girona|Cordoba|Castellon|Lugo|Burgos",
     ZipShape::kDigits5, kIberian},
    {"PRT", "EU", "#LIS|#POR", "Braga|Coimbra|Faro", ZipShape::kDashed7, kIberian},
    {"BEL", "EU", "#ANT|#BRU|#LIE|#OVL", "Mechelen|Leuven|Namur|Aalst", ZipShape::kDigits4, kDutch},
    {"NLD", "EU", "#NH|#ZH|#UT|#NB|#GLD", "Haarlem|Leiden|Amersfoort|Tilburg|Apeldoorn", ZipShape::kDigits4Letters, kDutch},
    {"CHE", "EU", "#ZH|#BE|#GE|#TI", "Winterthur|Thun|Lugano|Fribourg", ZipShape::kDigits4, kGerman},
    {"AUT", "EU", "#W|#OOE|#STM|#T", "Linz|Graz|Innsbruck|Wels", ZipShape::kDigits4, kGerman},
    {"FIN", "EU", "#HEL|#TRE|#TKU|#OUL", "Tampere|Turku|Oulu|Jyvaskyla", ZipShape::kDigits5, kNordic},
    {"SWE", "EU", "#STO|#GBG|#MAL|#UPP", "Uppsala|Vasteras|Orebro|Linkoping", ZipShape::kSplit5, kNordic},
    {"NOR", "EU", "#OSL|#BGN|#TRD", "Bergen|Stavanger|Tromso", ZipShape::kDigits4, kNordic},
    {"DNK", "EU", "#KBH|#JYL|#FYN", "Aarhus|Odense|Aalborg", ZipShape::kDigits4, kNordic},
    {"POL", "EU", "#MAZ|#SLK|#MPL|#DLN", "Lodz|Poznan|Gdynia|Lublin", ZipShape::kDashed7, kEastern},
    {"CZE", "EU", "#PRG|#JHM|#MSK", "Brno|Ostrava|Plzen", ZipShape::kSplit5, kEastern},
    {"HUN", "EU", "#BUD|#PES|#CSO", "Debrecen|Szeged|Pecs", ZipShape::kDigits4, kEastern},
    {"ROU", "EU", "#B|#CJ|#TM", "Cluj-Napoca|Timisoara|Iasi", ZipShape::kDigits6, kEastern},
    {"HRV", "EU", "#ZG|#ST", "Split|Rijeka|Osijek", ZipShape::kDigits5, kEastern},
    {"SVN", "EU", "#LJ|#MB", "Maribor|Celje|Kranj", ZipShape::kDigits4, kEastern},
    {"RUS", "EU", "#MOW|#SPE|#NVS|#SVE", "Tver|Kaluga|Novosibirsk|Yekaterinburg|Petrozavodsk", ZipShape::kDigits6, kEastern},
    {"UKR", "EU", "#KV|#LV|#OD", "Lviv|Odesa|Kharkiv|Poltava", ZipShape::kDigits5, kEastern},
    {"JPN", "ASIA", "#KANTO|#KANSAI|#TOKAI|#KYUSHU|#HOKKAI", "Sendai|Kobe|Nagoya|Fukuoka|Sapporo|Matsumoto|Kanazawa",
     ZipShape::kDashed7, kJapanese},
    {"KOR", "ASIA", "#SEL|#PUS", "Incheon|Daejeon|Busan", ZipShape::kDigits5, kOther},
    {"AUS", "OC", "#NSW|#VIC|#QLD|#WA|#SA|#TAS", "Ballarat|Wollongong|Toowoomba|Bunbury|Mount Gambier|Launceston",
     ZipShape::kDigits4, kEnglish},
    {"NZL", "OC", "#AKL|#WLG|#CHC", "Hamilton|Tauranga|Dunedin|Palmerston North", ZipShape::kDigits4, kEnglish},
    {"ARG", "SOAM", "#BA|#COR|#SFE|#MZA", "Rosario|Cordoba|Mendoza|Bahia Blanca|Mar del Plata",
     ZipShape::kLetter4Letters, kIberian},
    {"BRA", "SOAM", "#SP|#RJ|#MG|#RS|#PR", "Campinas|Niteroi|Juiz de Fora|Pelotas|Londrina|Sao Jose dos Campos",
     ZipShape::kDashed8, kIberian},
    {"CHL", "SOAM", "#RM|#VAL", "Valparaiso|Concepcion|Temuco", ZipShape::kDigits6, kIberian},
    {"URY", "SOAM", "#MVD", "Salto|Paysandu", ZipShape::kDigits5, kIberian},
    {"ZAF", "AF", "#GP|#WC|#KZN", "Pretoria|Stellenbosch|Durban|Bloemfontein", ZipShape::kDigits4, kOther},
    {"ISR", "ASIA", "#TA|#HA", "Haifa|Beersheba|Netanya", ZipShape::kDigits5, kOther},
    {"IND", "ASIA", "#KA|#MH|#TN", "Mysore|Pune|Coimbatore", ZipShape::kDigits6, kOther},
    {"IDN", "ASIA", "#JKT|#JTM", "Bandung|Surabaya|Malang", ZipShape::kDigits5, kOther},
    {"PHL", "ASIA", "#NCR|#CEB", "Quezon City|Cebu|Davao", ZipShape::kDigits4, kOther},
};

constexpr Prefix kPrefixes[] = {
    {"K", 0, 0, 95, USA},      {"W", 0, 0, 85, USA},      {"N", 0, 0, 55, USA},      {"K", 'A', 'Z', 40, USA},
    {"W", 'A', 'Z', 30, USA},  {"N", 'A', 'Z', 15, USA},  {"A", 'A', 'L', 25, USA},  {"VE", 0, 0, 22, CAN},
    {"VA", 0, 0, 8, CAN},      {"XE", 0, 0, 5, MEX},      {"G", 0, 0, 30, GBR},      {"M", 0, 0, 14, GBR},
    {"GM", 0, 0, 4, GBR},      {"GW", 0, 0, 3, GBR},      {"EI", 0, 0, 4, IRL},      {"DL", 0, 0, 28, DEU},
    {"DK", 0, 0, 10, DEU},     {"DJ", 0, 0, 8, DEU},      {"DG", 0, 0, 6, DEU},      {"DF", 0, 0, 6, DEU},
    {"DH", 0, 0, 5, DEU},      {"DO", 0, 0, 8, DEU},      {"DB", 0, 0, 3, DEU},      {"F", 0, 0, 30, FRA},
    {"I", 0, 0, 14, ITA},      {"IK", 0, 0, 12, ITA},     {"IZ", 0, 0, 12, ITA},     {"IW", 0, 0, 7, ITA},
    {"EA", 0, 0, 28, ESP},     {"EB", 0, 0, 4, ESP},      {"CT", 0, 0, 5, PRT},      {"ON", 0, 0, 15, BEL},
    {"PA", 0, 0, 15, NLD},     {"PD", 0, 0, 7, NLD},      {"HB", 0, 0, 8, CHE},      {"OE", 0, 0, 10, AUT},
    {"OH", 0, 0, 15, FIN},     {"SM", 0, 0, 15, SWE},     {"SA", 0, 0, 4, SWE},      {"LA", 0, 0, 8, NOR},
    {"OZ", 0, 0, 8, DNK},      {"SP", 0, 0, 14, POL},     {"OK", 0, 0, 10, CZE},     {"HA", 0, 0, 6, HUN},
    {"YO", 0, 0, 6, ROU},      {"9A", 0, 0, 4, HRV},      {"S5", 0, 0, 4, SVN},      {"UA", 0, 0, 20, RUS},
    {"RA", 0, 0, 8, RUS},      {"RW", 0, 0, 4, RUS},      {"UR", 0, 0, 8, UKR},      {"JA", 0, 0, 25, JPN},
    {"JH", 0, 0, 14, JPN},     {"JR", 0, 0, 10, JPN},     {"JE", 0, 0, 7, JPN},      {"JF", 0, 0, 7, JPN},
    {"JG", 0, 0, 7, JPN},      {"JI", 0, 0, 5, JPN},      {"JL", 0, 0, 5, JPN},      {"HL", 0, 0, 6, KOR},
    {"VK", 0, 0, 20, AUS},     {"ZL", 0, 0, 10, NZL},     {"LU", 0, 0, 12, ARG},     {"PY", 0, 0, 15, BRA},
    {"PU", 0, 0, 5, BRA},      {"CE", 0, 0, 4, CHL},      {"CX", 0, 0, 2, URY},      {"ZS", 0, 0, 6, ZAF},
    {"4X", 0, 0, 3, ISR},      {"VU", 0, 0, 5, IND},      {"YB", 0, 0, 8, IDN},      {"DU", 0, 0, 4, PHL},
};

}  // namespace

const Country* countries() { return kCountries; }
size_t countryCount() { return sizeof kCountries / sizeof kCountries[0]; }
const Prefix* prefixes() { return kPrefixes; }
size_t prefixCount() { return sizeof kPrefixes / sizeof kPrefixes[0]; }

const char* const* firstNames() { return kFirstNames; }
size_t nameGroupCount() { return sizeof kFirstNames / sizeof kFirstNames[0]; }

}  // namespace wpgen
