#pragma once
// A file layer under SQLite that SIGKILLs the process just before its Nth
// write to any file: with N swept over a run, a test sees the save after a
// crash at every point of every commit, not only where a timer lands.
#include <sqlite3.h>

#include <csignal>

namespace bw::test {

namespace killAtWrite {

inline long long g_writesLeft = 0;
inline sqlite3_vfs* g_real = nullptr;
inline sqlite3_vfs g_vfs{};
inline sqlite3_io_methods g_methods{};

struct File {
    sqlite3_file base;
    sqlite3_file* real;
};
inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    if (--g_writesLeft == 0) ::raise(SIGKILL);
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}

inline int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (file->real->pMethods == nullptr) return rc;
    // Everything but the write goes straight to the real file.
    static const bool once = [&] {
        g_methods = *file->real->pMethods;
        g_methods.xWrite = write;
        g_methods.xClose = [](sqlite3_file* x) { return real(x)->pMethods->xClose(real(x)); };
        g_methods.xRead = [](sqlite3_file* x, void* p, int n, sqlite3_int64 o) { return real(x)->pMethods->xRead(real(x), p, n, o); };
        g_methods.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) { return real(x)->pMethods->xTruncate(real(x), s); };
        g_methods.xSync = [](sqlite3_file* x, int fl) { return real(x)->pMethods->xSync(real(x), fl); };
        g_methods.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) { return real(x)->pMethods->xFileSize(real(x), s); };
        g_methods.xLock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xLock(real(x), l); };
        g_methods.xUnlock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xUnlock(real(x), l); };
        g_methods.xCheckReservedLock = [](sqlite3_file* x, int* r) { return real(x)->pMethods->xCheckReservedLock(real(x), r); };
        g_methods.xFileControl = [](sqlite3_file* x, int op, void* a) { return real(x)->pMethods->xFileControl(real(x), op, a); };
        g_methods.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
        g_methods.xDeviceCharacteristics = [](sqlite3_file* x) { return real(x)->pMethods->xDeviceCharacteristics(real(x)); };
        g_methods.xShmMap = [](sqlite3_file* x, int pg, int sz, int ext, void volatile** pp) { return real(x)->pMethods->xShmMap(real(x), pg, sz, ext, pp); };
        g_methods.xShmLock = [](sqlite3_file* x, int off, int n, int fl) { return real(x)->pMethods->xShmLock(real(x), off, n, fl); };
        g_methods.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
        g_methods.xShmUnmap = [](sqlite3_file* x, int del) { return real(x)->pMethods->xShmUnmap(real(x), del); };
        g_methods.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** pp) { return real(x)->pMethods->xFetch(real(x), o, n, pp); };
        g_methods.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) { return real(x)->pMethods->xUnfetch(real(x), o, p); };
        return true;
    }();
    (void)once;
    file->base.pMethods = &g_methods;
    return rc;
}

}  // namespace killAtWrite

// Installs the layer as the default for every connection opened from now
// on; the process dies just before its Nth write (N >= 1).
inline void killAtWriteNumber(long long n)
{
    using namespace killAtWrite;
    g_writesLeft = n;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "kill-at-write";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = open;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace bw::test
