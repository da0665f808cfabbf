#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vl::bench {

// The wireless profile store read and written by this process: stores of growing size, so that the
// growth of the load time with the number of profiles shows.
struct ProfileStoreFigures {
    int rounds = 0;
    QStringList notes;

    struct Size {
        int profiles = 0;
        qint64 fileBytes = 0;
        std::vector<double> decryptMs;  // the file decrypted alone
        std::vector<double> loadMs;     // LoadProfileStore: decrypted, read and put into the collection
        std::vector<double> saveMs;     // SaveProfileStore of what was loaded
    };
    std::vector<Size> sizes;
};

ProfileStoreFigures MeasureProfileStore(int rounds);

void PrintProfileStoreFigures(const ProfileStoreFigures& figures);

}  // namespace vl::bench
