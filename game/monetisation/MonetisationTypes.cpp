#include "game/monetisation/MonetisationTypes.h"

#include "game/monetisation/AdRequests.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/AdsScreen.h"
#include "game/monetisation/EventsBuffer.h"

void RegisterMonetisationTypes(engine::TypeRegistry& types) {
  RegisterAdsManagerTypes(types);
  RegisterAdsScreenTypes(types);
  RegisterEventsBufferTypes(types);
  RegisterAdRequestTypes(types);
}
