#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace vl::app {

// The program's block cipher and its framing.
//
// The core is Blowfish (18-word P-array, four 256-word S-boxes, 16 rounds, the published tables)
// with a key schedule of its own: the key's bytes are cycled over the 18 key words, and within
// each word every byte is ORed with the bytes before it (a, a|b, a|b|c, a|b|c|d). The tables
// depend only on the last key given.
//
// The framing turns n bytes into one buffer of whole blocks: two random words and n (each 32-bit
// little-endian), the bytes, zeros up to a multiple of 8; the buffer is encrypted in place in CBC
// mode with a zero initial vector, each block read as two big-endian halves. A file holds exactly
// one such buffer.
class clsBlowfish : public QObject {
    Q_OBJECT
public:
    static constexpr int kPWords = 18;
    static constexpr int kSBoxes = 4;
    static constexpr int kSBoxWords = 256;
    static constexpr int kBlockBytes = 8;
    // The two random words and the length in front of the data.
    static constexpr int kHeaderBytes = 12;
    // Key bytes beyond these do not count.
    static constexpr int kMaxKeyBytes = 72;
    // DecryptFile reads no larger file, and EncryptFile writes none.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // The random words are drawn from 0 to this.
    static constexpr quint32 kMaxRandomWord = 2147483647U;

    // Gives the next random word of a buffer header, 0 to kMaxRandomWord.
    using RandomWordSource = std::function<quint32()>;

    explicit clsBlowfish(QObject* parent = nullptr);

    // Applies `key`: the same key as the one applied last changes nothing; another starts again
    // from the initial tables. Each character counts as its Latin-1 byte.
    void set_key(const QString& key);

    // Replaces `data` with its encrypted buffer. A non-empty `key` is applied first.
    void EncryptByte(QByteArray& data, const QString& key = QString());
    // Replaces an encrypted buffer with the bytes it carries. False when its size descriptor does
    // not fit the buffer (a wrong key or a damaged buffer); `data` is then left decrypted and
    // untrimmed.
    bool DecryptByte(QByteArray& data, const QString& key = QString());

    // Writes `text` (Latin-1) as one encrypted buffer to `path`, mode 0600, through a temporary
    // file renamed over the old one, so a failed write never costs the old file. False, touching
    // nothing, when a file exists and `overwrite` is not set, when the text is not Latin-1 or too
    // long, or when the file cannot be written; an empty text removes the file and gives False.
    bool EncryptFile(const QString& text, const QString& path, bool overwrite, const QString& key = QString());
    // Reads the text a file of EncryptFile carries into `text`. False, leaving `text` as it was,
    // when there is no such file, it is empty or larger than kMaxFileBytes, or does not decrypt.
    bool DecryptFile(QString& text, const QString& path, const QString& key = QString());

    // One block under the current tables; DecryptBlock undoes EncryptBlock.
    void EncryptBlock(quint32& L, quint32& R) const;
    void DecryptBlock(quint32& L, quint32& R) const;
    // The current tables.
    quint32 P(int index) const { return m_p.at(static_cast<std::size_t>(index)); }
    quint32 S(int box, int index) const
    {
        return m_s.at(static_cast<std::size_t>(box)).at(static_cast<std::size_t>(index));
    }

    // Where the header's random words come from; an empty source restores the system's generator.
    void SetRandomWordSource(RandomWordSource source);

signals:
    // Work done by EncryptByte and DecryptByte, 0 to 100, at most once per percent.
    void Progress(qint32 percent);

private:
    class ProgressSteps;

    quint32 RoundFunction(quint32 x) const;
    void ApplyKey(const QString& key);
    quint32 NextRandomWord() const;

    std::array<quint32, kPWords> m_p{};
    std::array<std::array<quint32, kSBoxWords>, kSBoxes> m_s{};
    QString m_key;
    RandomWordSource m_random;
};

}  // namespace vl::app
