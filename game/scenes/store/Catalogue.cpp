#include "game/scenes/store/Catalogue.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/Product.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"

#include <algorithm>
#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vector3;

namespace {

/// Two letters for a product's picture: the initials of a name of several words, else its start.
std::string Initials(const std::string& name) {
    std::string letters;
    bool wordStart = true;
    for (char c : name) {
        if (c == ' ') {
            wordStart = true;
        } else if (wordStart) {
            letters += c;
            wordStart = false;
        }
    }
    if (letters.size() == 1 && name.size() > 1) letters += name[1];
    return letters.substr(0, 2);
}

} // namespace

AllProducts* BuildCatalogue(const Catalogue& catalogue, StoreAssets& assets) {
    GameObject* catalogueObject = GameObject::Create("AllProducts");
    auto* allProducts = catalogueObject->AddComponent<AllProducts>();
    // Templates never run: they wait under an inactive holder; they are active themselves, so
    // copies come out active.
    GameObject* holder = MakeNode("Product Templates", catalogueObject->transform());
    holder->SetActive(false);
    for (const CatalogueEntry& entry : catalogue.products) {
        ProductAmounts product = entry.product;
        product.mySprite = assets.MakeSprite(product.name, entry.color, Initials(product.name));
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
