/*
 * Times the wireless profile store at three sizes. For each size it writes an encrypted store
 * built from synthetic profiles into a temporary folder. Each round then times three steps
 * separately: decrypting alone, loading into a fresh collection, and saving that collection. Sizes
 * whose store cannot be written are skipped with a note. PrintProfileStoreFigures turns the
 * collected times into table rows.
 */
#include "bench/ProfileStoreFigures.h"

#include "bench/Clock.h"
#include "bench/FigureTable.h"

#include "editor/ProfileStore.h"
#include "security/clsBlowfish.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace vl::bench {

namespace {

constexpr int kSizes[] = {1000, 5000, 10000};

// Profile `index` of a store: every other one with WEP on, each with a pair of a later version.
vl::app::clsWirelessProfile BenchProfile(int index)
{
    vl::app::clsWirelessProfile profile;
    // Names are zero-padded to five digits, so index 42 gives "Profile 00042".
    profile.set_strProfile_Name(QStringLiteral("Profile %1").arg(index, 5, 10, QLatin1Char('0')));
    // Network names repeat every 97 profiles.
    profile.set_strNetwork_Name(QStringLiteral("Network %1").arg(index % 97));
    profile.set_lngNetwork_Type(4);
    profile.set_lngChannel_ID(1 + index % 11);
    profile.set_lngACKTimer(324);
    // Only even indices get WEP, with every key 13 long and the WEP index cycling through 0 to 3.
    if (index % 2 == 0) {
        profile.set_lngWEP_Status(1);
        profile.set_lngWEP_Index(index % 4);
        for (int key = 0; key < vl::app::clsWirelessProfile::kKeyCount; ++key) {
            profile.set_lngWEP_Length(key, 13);
            // For example, key 2 of profile 1234 gives "key2-234-abcde".
            profile.set_strWEP_Key(key, QStringLiteral("key%1-%2-abcde").arg(key).arg(index % 1000, 3, 10, QLatin1Char('0')));
        }
    }
    return profile;
}

// The plain text of a store of `count` profiles, built record by record (no collection is filled).
QString StoreText(int count)
{
    QString text;
    for (int index = 1; index <= count; ++index) {
        QString record;
        BenchProfile(index).GetProfilesForFile(record);
        // The two extra pairs are inserted before the record's last character, so each record
        // carries pairs beyond the profile's own fields.
        record.insert(record.size() - 1, QStringLiteral("(Antenna_Hex)41(Region)EU"));
        text += record;
    }
    return text;
}

double MsSince(const Instant& from) { return Ms(Now().wallNs - from.wallNs); }

}  // namespace

ProfileStoreFigures MeasureProfileStore(int rounds)
{
    ProfileStoreFigures figures;
    figures.rounds = rounds;
    // The folder and every store written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        figures.notes << QStringLiteral("no temporary folder");
        return figures;
    }
    const QString key = QString::fromLatin1(vl::app::kDefaultProfileStoreKey);
    vl::app::clsBlowfish cipher;
    for (const int count : kSizes) {
        ProfileStoreFigures::Size size;
        size.profiles = count;
        const QString path = dir.filePath(QStringLiteral("DProfiles-%1.vpf").arg(count));
        // On failure the size gets no entry, so its rows are simply absent from the table.
        if (!cipher.EncryptFile(StoreText(count), path, true, key)) {
            figures.notes << QStringLiteral("the store of %1 profiles could not be written").arg(count);
            continue;
        }
        size.fileBytes = QFileInfo(path).size();
        for (int round = 0; round < rounds; ++round) {
            QString text;
            Instant start = Now();
            const bool decrypted = cipher.DecryptFile(text, path, key);
            size.decryptMs.push_back(MsSince(start));

            // A fresh collection each round keeps one round's load from adding to the previous
            // round's.
            vl::app::ProfileCollection profiles;
            start = Now();
            const bool loaded = vl::app::LoadProfileStore(path, text, profiles, cipher, key);
            size.loadMs.push_back(MsSince(start));

            // Every round saves to the same file, overwriting the one before.
            const QString written = dir.filePath(QStringLiteral("written.vpf"));
            start = Now();
            const bool saved = vl::app::SaveProfileStore(written, profiles, cipher, key);
            size.saveMs.push_back(MsSince(start));

            // A round counts as good only when all three steps succeed and the collection holds
            // count + 1 profiles, for example 1001 for 1000. Otherwise a note records each flag
            // and the size found.
            if (!decrypted || !loaded || !saved || profiles.size() != static_cast<std::size_t>(count) + 1)
                figures.notes << QStringLiteral("%1 profiles, round %2: decrypted %3, loaded %4 (%5 profiles), saved %6")
                                     .arg(count)
                                     .arg(round + 1)
                                     .arg(decrypted)
                                     .arg(loaded)
                                     .arg(profiles.size())
                                     .arg(saved);
        }
        figures.sizes.push_back(size);
    }
    return figures;
}

void PrintProfileStoreFigures(const ProfileStoreFigures& f)
{
    Line(QStringLiteral("Wireless profile store: stores of 1,000, 5,000 and 10,000 profiles written under the default key,"));
    Line(QStringLiteral("every other profile with WEP on and every one with two pairs this program does not know; each"));
    Line(QStringLiteral("loaded and saved %1 times in this process. decrypt: the file decrypted alone; load: LoadProfileStore")
             .arg(f.rounds));
    Line(QStringLiteral("(decrypted, read, each profile added to the collection); save: SaveProfileStore of what was loaded."));
    Line({});
    FigureHeader();
    for (const ProfileStoreFigures::Size& size : f.sizes) {
        const QString what = QStringLiteral("profile store, %1 profiles: ").arg(size.profiles);
        SpreadRow(what + QStringLiteral("decrypt"), size.decryptMs, QStringLiteral("ms"),
                  QStringLiteral("%1 KiB file").arg(size.fileBytes / 1024));
        // A 50 ms median load over 1000 profiles gives 50 us a profile. With no loads, MedianOf
        // returns 0.
        const double perProfileUs = MedianOf(size.loadMs) * 1000.0 / size.profiles;
        SpreadRow(what + QStringLiteral("load"), size.loadMs, QStringLiteral("ms"),
                  QStringLiteral("%1 us a profile").arg(perProfileUs, 0, 'f', 2));
        SpreadRow(what + QStringLiteral("save"), size.saveMs, QStringLiteral("ms"));
    }
    for (const QString& note : f.notes)
        Line(QStringLiteral("  note: ") + note);
    std::fflush(stdout);
}

}  // namespace vl::bench
