#pragma once
// What a weapon model (in a match or on the customizer's preview) holds to show a customization: its
// attachment objects per category and the renderer slot that takes the camouflage.
#include <string_view>
#include <vector>

#include "loadout/customizer_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/media/renderer.h"

namespace kora {

struct CustomizerModelInfo {
    std::string Name;
    int ID = 0;
    Ref<GameObject> Model;
    AttachInfo Info;
    void SetInfo(const AttachInfo& info);
};

struct CustomizerAttachments {
    std::vector<CustomizerModelInfo> Suppressers, Sights, Foregrips, Magazines;

    std::vector<CustomizerModelInfo>* Of(int category) { return CategoryList(*this, category); }
    const std::vector<CustomizerModelInfo>* Of(int category) const { return CategoryList(*this, category); }
    // Copies names, ids and records from the asset's entry of `weapon`, position by position.
    void GetAttachmentInfo(std::string_view weapon);
    // Hides every attachment, then shows the one at each category's position; a position outside its list
    // shows position 0.
    void Apply(const CustomizationIds& ids) const;
};

struct CustomizerCamoRender {
    int MaterialID = 0;
    Ref<Renderer> Render;
    CamoInfo Info;
    void SetInfo(const CamoInfo& info) { Info = info; }
    // Puts the weapon's camouflage `camoID` into the renderer's slot and returns it; null (the material
    // unchanged) without a renderer, for an unknown weapon or camouflage, or a slot the renderer lacks.
    const Material* ApplyCamo(std::string_view weapon, int camoID) const;
};

}  // namespace kora
