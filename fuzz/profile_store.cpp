// The wireless-profile store: a file of the data folder, decrypted and read at every start.
//
// Input: 'R' then the file's bytes as they are; or any other first byte, then the store's plain
// text, which is encrypted under the default key first, so that the records reach the reader.
// The file's bytes are decrypted and read in memory, as the store's load does after reading the
// file (no file is written: the fuzzer runs far faster without).
//
// Whatever the file holds, the collection it leaves starts with the built-in profile and holds
// only names that are unique (in any case), not empty, at most 32 characters and not starting with
// character 255; the store text saved from it can be written (one byte per character), and it
// reads back to the same profiles.
#include "fuzz/FuzzSupport.h"

#include "editor/ProfileStore.h"
#include "security/clsBlowfish.h"

#include "platform/Latin1.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

using namespace vl::app;
using vl::fuzz::Check;

QString Key() { return QString::fromLatin1(kDefaultProfileStoreKey); }

clsBlowfish& Cipher()
{
    static clsBlowfish cipher;
    cipher.SetRandomWordSource([] { return 0U; });
    return cipher;
}

QByteArray FileContents(vl::fuzz::InputReader& input)
{
    if (input.Byte() == 'R')
        return input.Rest();
    QByteArray bytes = input.Rest();
    Cipher().EncryptByte(bytes, Key());
    return bytes;
}

// The store's load after the file is read: the built-in profile, then the file's profiles.
// True when the whole store was read.
bool Load(QByteArray bytes, ProfileCollection& profiles)
{
    profiles.clear();
    profiles.Add(DefaultISProfile());
    if (!Cipher().DecryptByte(bytes, Key()))
        return false;
    QString text = vl::FromLatin1Bytes(bytes);
    return ParseProfileStore(text, profiles);
}

void CheckCollection(const ProfileCollection& profiles)
{
    Check(!profiles.empty() && profiles.front().strProfile_Name() == QLatin1String(kDefaultISProfileName),
          "the built-in profile is not first");
    QSet<QString> names;
    for (const clsWirelessProfile& p : profiles) {
        const QString name = p.strProfile_Name();
        Check(!name.isEmpty() && name.size() <= clsWirelessProfile::kMaxNameLength, "a name of the wrong length was kept");
        Check(name.front() != QChar(0xFF), "a name starting with character 255 was kept");
        Check(!names.contains(name.toCaseFolded()), "a name is in the collection twice");
        names.insert(name.toCaseFolded());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vl::fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vl::fuzz::InputReader input(data, size);
    ProfileCollection loaded;
    Load(FileContents(input), loaded);
    CheckCollection(loaded);

    const QString store = ProfileStoreText(loaded);
    Check(vl::IsLatin1(store), "the store text cannot be written one byte per character");
    QByteArray saved = vl::ToLatin1Bytes(store);
    Cipher().EncryptByte(saved, Key());
    ProfileCollection reloaded;
    Check(Load(saved, reloaded), "the saved store does not read to its end");
    CheckCollection(reloaded);
    Check(ProfileStoreText(reloaded) == store, "the saved profiles read back differently");
    return 0;
}
