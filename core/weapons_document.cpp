// weapons_document.cpp - reads a weapons document (XML, Qt DOM) over the weapon records.
#include "core/weapons_document.h"

#include "core/exceptions.h"
#include "core/weapon_value_limits.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace {

// Default text of a missing proprietes attribute.
constexpr const char* MISSING_VALUE = "55";
constexpr const char* MISSING_SPEED = "5";

// Far above the built-in document's size; Qt's DOM recurses over nesting depth, so a
// text of megabytes of nested elements would run out of stack.
constexpr std::size_t MAX_DOCUMENT_BYTES = 256 * 1024;

float readFloat(const QDomElement& e, const char* name, const char* missing = MISSING_VALUE)
{
    bool ok = false;
    float v = e.attribute(QString::fromLatin1(name), QString::fromLatin1(missing)).toFloat(&ok);
    return ok ? v : 0.0f;  // also an overflow, which Qt returns as infinity
}

int readInt(const QDomElement& e, const char* name)
{
    bool ok = false;
    int v = e.attribute(QString::fromLatin1(name), QString::fromLatin1(MISSING_VALUE)).toInt(&ok, 10);
    return ok ? v : 0;
}

// A double truncated to int; a value beyond int (or NaN) saturates instead of being undefined.
int readTruncated(const QDomElement& e, const char* name)
{
    bool ok = false;
    double v = e.attribute(QString::fromLatin1(name), QString::fromLatin1(MISSING_VALUE)).toDouble(&ok);
    if (!ok) return 0;
    if (std::isnan(v)) return std::numeric_limits<int>::min();
    if (v >= 2147483648.0) return std::numeric_limits<int>::max();
    if (v <= -2147483649.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void readProperties(const QDomElement& e, arme_t& r)
{
    r.temps_recharge = readFloat(e, "temps_recharge");
    r.deviance_h = readFloat(e, "deviance_h");
    r.dist_deb_att = readFloat(e, "dist_deb_att");
    r.vitesse = readFloat(e, "vitesse", MISSING_SPEED);
    r.zoom = readTruncated(e, "zoom");
    r.decalage_h = readFloat(e, "decalage_h");
    r.cadence = readFloat(e, "cadence");
    r.decalage_v = readFloat(e, "decalage_v");
    r.tirs = readInt(e, "tirs");
    r.balles_par_tir = readInt(e, "balles_par_tir");
    r.degats_max = readFloat(e, "degats_max");
    r.degats_min = readFloat(e, "degats_min");
    r.dist_fin_att = readFloat(e, "dist_fin_att");
    r.deviance_v = readFloat(e, "deviance_v");
}

// The element's text as Latin-1 bytes, cut to what the field (and a weapon model) holds.
template <std::size_t N>
void readText(const QDomElement& e, char (&field)[N], std::size_t maxLength)
{
    QByteArray bytes = e.text().toLatin1();
    copyWeaponText(field, bytes.constData(), maxLength);
}

// One element child of the root: record j. Unknown tags are passed over.
void readWeapon(const QDomElement& weapon, arme_t& record, int j, std::ostream* log)
{
    arme_t r = record;
    r.unsil = false;
    r.droitier = false;
    r.automatique = false;
    for (QDomNode n = weapon.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement e = n.toElement();
        if (e.isNull()) continue;
        const QString tag = e.tagName();
        if (tag == QLatin1String("proprietes")) readProperties(e, r);
        else if (tag == QLatin1String("nom")) readText(e, r.nom, WEAPON_TEXT_MAX);
        else if (tag == QLatin1String("animation")) readText(e, r.animation, WEAPON_TEXT_MAX);
        else if (tag == QLatin1String("md5")) readText(e, r.md5, sizeof r.md5 - 1);
        else if (tag == QLatin1String("unsil")) r.unsil = true;
        else if (tag == QLatin1String("droitier")) r.droitier = true;
        else if (tag == QLatin1String("automatique")) r.automatique = true;
    }
    keepUsableWeaponValues(r, compiledWeaponRecord(j), j, log);
    record = r;
}

}  // namespace

void parseWeaponsDocument(arme_t records[WEAPON_COUNT], std::string_view text, std::ostream* log)
{
    if (text.size() > MAX_DOCUMENT_BYTES) {
        char message[128];
        std::snprintf(message, sizeof message, "weapons document: %zu bytes, more than the %zu a weapons document may hold",
                      text.size(), MAX_DOCUMENT_BYTES);
        throw basic_exception(message);
    }
    QDomDocument document(QStringLiteral("Armes"));
    QString error;
    int line = 0, column = 0;
    const QString content = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!document.setContent(content, &error, &line, &column)) {
        char message[256];
        std::snprintf(message, sizeof message, "weapons document: line %d, column %d: %s", line, column,
                      error.toLatin1().constData());
        throw basic_exception(message);
    }
    const QDomElement root = document.documentElement();
    if (root.isNull()) throw basic_exception("weapons document: no root element");

    // The position among the root's elements gives the weapon index, whatever lvl and cat say.
    int j = 0;
    for (QDomNode n = root.firstChild(); !n.isNull() && j < WEAPON_COUNT; n = n.nextSibling()) {
        const QDomElement weapon = n.toElement();
        if (weapon.isNull()) continue;
        readWeapon(weapon, records[j], j, log);
        ++j;
    }
}

void parseWeaponsXml(arme_t records[WEAPON_COUNT])
{
    try {
        parseWeaponsDocument(records, weaponsDocumentText(), &std::cerr);
    } catch (const basic_exception& e) {
        std::cerr << e.what() << "\n";
        std::exit(1);
    }
}
