// Registers the ads module's script classes for scene files.
#include "ads/RegisterAds.h"

#include "ads/AdsManager.h"
#include "ads/AnalyticsStartup.h"
#include "ads/ConsentManager.h"

namespace bw {

void registerAdsTypes()
{
    TypeRegistry& r = TypeRegistry::get();
    r.add<AdsManager>("AdsManager");
    r.add<ConsentManager>("ConsentManager");
    r.add<AnalyticsStartup>("AnalyticsStartup");
    r.add<CrashReporterStartup>("CrashReporterStartup");
}

}  // namespace bw
