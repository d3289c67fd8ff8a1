// Reading the machine's memory and reachability, and the screen sleep setting.
#include "platform/services/Device.h"

#include "platform/services/ServiceLookup.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace bw {

namespace {

// MemTotal from /proc/meminfo, in kB; 0 when missing.
long long memTotalKiB()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long long kib = 0;
        // A line whose second word is not a number fails the extraction and is skipped. The stream
        // is built afresh for each line, so one failure does not spoil the next.
        if (fields >> key >> kib && key == "MemTotal:") return kib;
    }
    return 0;
}

}  // namespace

// Zero or a negative size means "ask the machine" here, whereas setMemoryMB refuses such values.
Device::Device(int memoryMB, NetworkReachability network)
    : memoryMB_(memoryMB > 0 ? memoryMB : systemMemoryMB()), network_(network)
{
}

void Device::setMemoryMB(int megabytes)
{
    if (megabytes <= 0) {
        log().errorf("Device: memory of {} MB is not valid; it must be above 0", megabytes);
        return;
    }
    memoryMB_ = megabytes;
}

void Device::setScreenSleepTimeout(int timeout)
{
    if (timeout <= 0 && timeout != NeverSleep && timeout != SystemSetting) {
        log().errorf("Device: screen sleep timeout {} is not valid; use seconds above 0, NeverSleep (-1) or "
                     "SystemSetting (-2)",
                     timeout);
        return;
    }
    screenSleepTimeout_ = timeout;
}

int Device::systemMemoryMB()
{
    long long mib = memTotalKiB() / 1024;
    if (mib <= 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        // Widening before the multiplication keeps the product in 64 bits even where long has 32.
        // For example, 524288 pages of 4096 bytes give 2048 MB.
        if (pages > 0 && pageSize > 0) mib = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    }
    // This fallback lies below kLowEndMB, so a machine whose memory cannot be read counts as
    // low-end.
    if (mib <= 0) return 1024;
    // Capped before the cast, because a larger value would not fit in an int.
    return mib > INT_MAX ? INT_MAX : static_cast<int>(mib);
}

Device& Script::device() const
{
    return requireService<Device>(world(), "Device");
}

}  // namespace bw
