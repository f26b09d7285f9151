#include "game/scenes/store/Catalogue.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Utf8.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/Product.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vector3;

std::string ProductInitials(std::string_view name) {
    // Whole letters, whatever their length in UTF-8.
    std::vector<std::string> letters, firstWord;
    bool wordStart = true, inFirstWord = true;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t begin = pos;
        char32_t code = 0;
        const bool ok = engine::utf8::Decode(name, pos, code);
        if (ok && code == U' ') {
            wordStart = true;
            inFirstWord = letters.empty();
            continue;
        }
        const std::string letter(name.substr(begin, pos - begin));
        if (wordStart) letters.push_back(letter);
        if (inFirstWord) firstWord.push_back(letter);
        wordStart = false;
    }
    if (letters.size() == 1 && firstWord.size() > 1) letters.push_back(firstWord[1]);
    if (letters.size() > 2) letters.resize(2);
    std::string shown;
    if (engine::ArabicShaper::ContainsArabicLetters(name)) {
        // Each alone, so they do not join into a word; display order runs right to left.
        for (auto it = letters.rbegin(); it != letters.rend(); ++it) shown += engine::ArabicShaper::Shape(*it);
        return shown;
    }
    for (const std::string& letter : letters) shown += letter;
    return shown;
}

AllProducts* BuildCatalogue(const Catalogue& catalogue, StoreAssets& assets) {
    GameObject* catalogueObject = GameObject::Create("AllProducts");
    auto* allProducts = catalogueObject->AddComponent<AllProducts>();
    // Templates never run: they wait under an inactive holder; they are active themselves, so
    // copies come out active.
    GameObject* holder = MakeNode("Product Templates", catalogueObject->transform());
    holder->SetActive(false);
    for (const CatalogueEntry& entry : catalogue.products) {
        ProductAmounts product = entry.product;
        // The initials of the name the player reads.
        product.mySprite = assets.MakeSprite(product.name, entry.color, ProductInitials(SheetText::Logical(product.name)));
        allProducts->allProducts.push_back(product);
        // A shelf unit is ordered, never stood on a shelf: it has no item template.
        if (product.myProductType == ProductType::Shelf) continue;

        std::string name = product.name;
        std::erase(name, ' ');
        const Vector3 extent = ShapeExtent(entry.shape, entry.size);
        // Standing on its slot: the template's own offset is kept by every copy on a shelf.
        GameObject* item = MakeSolid(name, holder->transform(), ShapeMesh(entry.shape, entry.size),
                                     Material::Colored(entry.color), {0.0f, extent.y * 0.5f, 0.0f});
        item->GetComponent<engine::MeshRenderer>()->farMesh = FarShapeMesh(entry.shape, entry.size);
        AddBoxCollider(item, extent);
        auto* trail = item->AddComponent<engine::TrailRenderer>();
        trail->color = Color(entry.color.r, entry.color.g, entry.color.b, 0.5f);
        trail->width = std::min(extent.x, 0.08f);
        auto* component = item->AddComponent<Product>();
        component->product = product;
        component->myCurrentPrice = product.myItemPrice;
        allProducts->allProductObjects.push_back(component);
    }
    if (catalogue.products.empty()) engine::Log::Error("Store: the catalogue is empty; nothing can be sold");
    return allProducts;
}

} // namespace game::scene
