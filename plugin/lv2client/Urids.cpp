/*
 * Looks up every URID the client uses in one pass, at construction, through the host's map. Later
 * code then compares plain integers and needs no further calls to the host for these.
 */
#include "Urids.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>

// The map has to be initialised first, since mapUri reads it for each member after it; the
// header's declaration order ensures that.
Urids::Urids (const LV2_URID_Map* hostMap)
    : map (hostMap),
      atomBlank (mapUri (LV2_ATOM__Blank)),
      atomBool (mapUri (LV2_ATOM__Bool)),
      atomDouble (mapUri (LV2_ATOM__Double)),
      atomFloat (mapUri (LV2_ATOM__Float)),
      atomInt (mapUri (LV2_ATOM__Int)),
      atomLong (mapUri (LV2_ATOM__Long)),
      atomObject (mapUri (LV2_ATOM__Object)),
      atomSequence (mapUri (LV2_ATOM__Sequence)),
      atomString (mapUri (LV2_ATOM__String)),
      atomUrid (mapUri (LV2_ATOM__URID)),
      patchGet (mapUri (LV2_PATCH__Get)),
      patchSet (mapUri (LV2_PATCH__Set)),
      patchProperty (mapUri (LV2_PATCH__property)),
      patchValue (mapUri (LV2_PATCH__value)),
      maxBlockLength (mapUri (LV2_BUF_SIZE__maxBlockLength)),
      nominalBlockLength (mapUri (LV2_BUF_SIZE__nominalBlockLength)),
      uiScaleFactor (mapUri (LV2_UI__scaleFactor))
{
}

LV2_URID Urids::mapUri (const char* uri) const
{
    return map != nullptr ? map->map (map->handle, uri) : 0;
}
