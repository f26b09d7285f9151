/*
 * Serves fixed translations from a table compiled into the program. Each getter passes its key to
 * Find, which looks it up in a hash map that Index builds over the table on the first lookup; the
 * getter then picks one language's text from the entry found. The map holds pointers into the
 * table and views of its literals, so no text is copied until a getter builds its returned string.
 * Arabic takes one more step, through the shaper, while StoredArabic hands out the text before
 * that step. Nothing here changes after the map is built.
 */
#include "game/localisation/LocalizationManager.hpp"

#include "engine/platform/ArabicShaper.hpp"

#include <array>
#include <unordered_map>

namespace game {
namespace {

/// One key with its text in each language. Arabic is in logical order, shaped on the way out.
struct Entry {
    // Looked up byte for byte, so code that asks for a text must repeat this spelling exactly. The
    // view points at a string literal, which lives as long as the program, and the map in Index
    // relies on that for its own keys.
    std::string_view key;
    // Can differ from the key even for a banner sentence: the key "Order your products form here."
    // yields "Order your products from here.", so correcting a key's spelling would break the
    // lookups that use it.
    std::string_view english;
    std::string_view arabic;
    std::string_view portuguese;
};

// Trailing spaces in some Arabic clothes names are part of the texts.
constexpr std::array<Entry, 69> kEntries = {{
    // Tutorial panel texts
    {"computer_tutorial", "Welcome to your supermarket.\nNow go to your laptop.", "مرحبًا بك في سوبرماركتك.\nالآن اذهب إلى جهاز الكمبيوتر المحمول الخاص بك.", "Bem-vindo ao seu supermercado.\nAgora vá para o seu laptop."},
    {"counter_tutorial", "Let's go to your checkout counter.", "لنذهب إلى الكاونتر الخاص بك.", "Vamos para o seu balcão de checkout."},
    {"delivery_tutorial", "Now you need to go outside and wait till delivery is completed.\nYou can speed up using lighting.", "الآن تحتاج إلى الخروج والانتظار حتى يتم الانتهاء من التسليم.\nيمكنك التسريع باستخدام الإضاءة.", "Agora você precisa sair e esperar até a entrega ser concluída.\nVocê pode acelerar usando a iluminação."},
    {"dustbin_tutorial", "You should keep your shop clean.\nGo outside and throw this box in dustbin.", "يجب أن تحافظ على نظافة متجرك.\nاخرج وارم هذا الصندوق في سلة المهملات.", "Você deve manter sua loja limpa.\nSaia e jogue esta caixa na lixeira."},
    {"price_setting_tutorial", "You should keep in mind to set the price of products you place on shelf.\nLet's go and set prices.", "يجب عليك أن تضع في اعتبارك تعيين سعر المنتجات التي تضعها على الرف.\nلنذهب ونضع الأسعار.", "Você deve lembrar de definir o preço dos produtos que coloca na prateleira.\nVamos lá e defina os preços."},
    {"shelf_setting_tutorial", "Now you need to go and set these products in shelf.", "الآن تحتاج إلى الذهاب ووضع هذه المنتجات على الرف.", "Agora você precisa ir e colocar esses produtos na prateleira."},
    {"shop_open_close_tutorial", "Let's open your market.", "لنفتح متجرك.", "Vamos abrir sua loja."},
    // Instruction banner sentences (the key is the English text)
    {"Pick up this box.", "Pick up this box.", "التقط هذا الصندوق.", "Pegue esta caixa."},
    {"Set item price.", "Set item price.", "قم بتعيين سعر العنصر.", "Defina o preço do item."},
    {"Close your shop.", "Close your shop.", "أغلق متجرك.", "Feche sua loja."},
    {"Order your products form here.", "Order your products from here.", "اطلب منتجاتك من هنا.", "Faça o pedido dos seus produtos daqui."},
    {"Pick up this shelf.", "Pick up this shelf.", "التقط هذه الرف.", "Pegue esta prateleira."},
    {"Place the items on rack.", "Place the items on rack.", "ضع العناصر على الرف.", "Coloque os itens na prateleira."},
    {"Start checking out your customers.", "Start checking out your customers.", "ابدأ في تسجيل عملائك.", "Comece a registrar seus clientes."},
    {"Open your shop.", "Open your shop.", "افتح متجرك.", "Abra sua loja."},
    {"Throw the box into this trash can.", "Throw the box into this trash can.", "ارم الصندوق في سلة المهملات.", "Jogue a caixa nesta lata de lixo."},
    // Product names (the key is the English text)
    {"Apple Juice", "Apple Juice", "عصير تفاح", "Suco de Maçã"},
    {"Beef Meat", "Beef Meat", "لحم بقري", "Carne Bovina"},
    {"Beer", "Beer", "بيرة", "Cerveja"},
    {"Black Pent", "Black Pent", "بنت سوداء", "Preto Pent"},
    {"Black T-Shirt", "Black T-Shirt", "تي شيرت أسود ", "Camiseta Preta"},
    {"Black Tea", "Black Tea", "شاي أسود", "Chá Preto"},
    {"Blue Pent", "Blue Pent", "الأزرق بنت", "Pent Azul"},
    {"Blue Short Man", "Blue Short Man", "الرجل القصير الأزرق", "Homem Baixo Azul"},
    {"Blue T-Shirt", "Blue T-Shirt", "قتي شيرت أزرق ", "Camiseta Azul"},
    {"Brown Coat", "Brown Coat", "معطف بني", "Casaco Marrom"},
    {"Bun", "Bun", "رغيف", "Pão"},
    {"Cereal", "Cereal", "حبوب الإفطار", "Cereal"},
    {"Cheese", "Cheese", "جبن", "Queijo"},
    {"Chibby Cereal", "Chibby Cereal", "حبوب الإفطار شيبي", "Cereal Chibby"},
    {"Chicken Meat", "Chicken Meat", "لحم دجاج", "Carne de Frango"},
    {"Chokipik Cereal", "Chokipik Cereal", "حبوب الإفطار تشوكيبيك", "Cereal Chokipik"},
    {"Coffee", "Coffee", "قهوة", "Café"},
    {"Eggs", "Eggs", "بيض", "Ovos"},
    {"Flour", "Flour", "دقيق", "Farinha"},
    {"Fries", "Fries", "بطاطس مقلية", "Batatas Fritas"},
    {"Grape Juice", "Grape Juice", "عصير عنب", "Suco de Uva"},
    {"Gray Coat", "Gray Coat", "معطف رمادي", "Casaco Cinza"},
    {"Gray Pent", "Gray Pent", "رمادي بنت", "Cinza Pent"},
    {"Green Peas", "Green Peas", "بازلاء خضراء", "Ervilhas Verdes"},
    {"Green Pent", "Green Pent", "بنت الخضراء", "Cobertura Verde"},
    {"Green Shirt", "Green Shirt", "القميص الأخضر", "Camisa Verde"},
    {"Green T-Shirt", "Green T-Shirt", "تي شيرت أخضر", "Camiseta Verde"},
    {"Ice Tea", "Ice Tea", "شاي بارد", "Chá Gelado"},
    {"Maxi Cone", "Maxi Cone", "ماكسي كون", "Cone Maxi"},
    {"Milk", "Milk", "حليب", "Leite"},
    {"Oil", "Oil", "زيت", "Óleo"},
    {"Orang T-Shirt", "Orang T-Shirt", "تي شيرت برتقالي", "Camiseta Orang"},
    {"Orange Juice", "Orange Juice", "عصير برتقال", "Suco de Laranja"},
    {"Pasta", "Pasta", "مكرونة", "Massa"},
    {"Penne", "Penne", "بني", "Penne"},
    {"Potato Pops", "Potato Pops", "بوبس بطاطس", "Batata Pops"},
    {"Purple Shirt Girl", "Purple Shirt Girl", "فتاة القميص الأرجواني", "Garota de camisa roxa"},
    {"Purple Short Man", "Purple Short Man", "الرجل القصير الأرجواني", "Homem Curto Roxo"},
    {"Purple T-Shirt", "Purple T-Shirt", "تي شيرت أرجواني", "Camiseta Roxa"},
    {"Red Pent", "Red Pent", "الأحمر المكبوت", "Pent vermelho"},
    {"Red Shirt", "Red Shirt", "قميص أحمر ", "Camisa Vermelha"},
    {"Red Shirt Girl", "Red Shirt Girl", "فتاة القميص الأحمر", "Garota de camisa vermelha"},
    {"Red Short Girl", "Red Short Girl", "فتاة حمراء قصيرة", "Garota Curta Vermelha"},
    {"Red T-Shirt", "Red T-Shirt", "تي شيرت أحمر", "Camiseta Vermelha"},
    {"Shelf", "Shelf", "رف", "Prateleira"},
    {"Sliced Bread", "Sliced Bread", "خبز مقطع", "Pão Fatiado"},
    {"Sugar", "Sugar", "سكر", "Açúcar"},
    {"Water", "Water", "ماء", "Água"},
    {"White T-Shirt", "White T-Shirt", "تي شيرت أبيض", "Camiseta Branca"},
    {"Yellow Shirt", "Yellow Shirt", "قميص أصفر ", "Camisa Amarela"},
    {"Yellow Shirt Girl", "Yellow Shirt Girl", "فتاة القميص الأصفر", "Garota de camisa amarela"},
    {"Yellow Short Girl", "Yellow Short Girl", "الفتاة الصفراء القصيرة", "Menina Curta Amarela"},
    {"Yogurt", "Yogurt", "لبن", "Iogurte"},
}};

enum class Column { English, Arabic, Portuguese };

// Builds the map inside a function-local static, so it is made once, on the first call, and C++
// guarantees that concurrent first calls wait for it. Later calls return the same map.
const std::unordered_map<std::string_view, const Entry*>& Index() {
    static const auto index = [] {
        std::unordered_map<std::string_view, const Entry*> map;
        // Room for all entries is set aside first, so the map doesn't rehash while it is being
        // filled.
        map.reserve(kEntries.size());
        // The loop variable must stay a reference: its address is stored, and a copy would leave
        // the map pointing at a dead local. If a key were entered twice, emplace would keep the
        // earlier entry and ignore the later one.
        for (const Entry& entry : kEntries) map.emplace(entry.key, &entry);
        return map;
    }();
    return index;
}

// Returns null for an unknown key, and each caller turns that into its own fallback. The entry
// belongs to the static table, so the pointer stays valid and must not be freed.
const Entry* Find(std::string_view key) {
    const auto& index = Index();
    // The map is keyed by string_view, which hashes the characters and not the address, so a key
    // from any buffer matches and no temporary string is needed.
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

} // namespace

// Falls back to the key itself, which suits the banner and product texts because their keys are
// already readable English. The result is a copy, so it stays valid after the caller's key is
// gone.
std::string LocalizationManager::GetEnglishTranslation(std::string_view key) {
    const Entry* entry = Find(key);
    return std::string(entry ? entry->english : key);
}

// Shapes the text here because the table keeps it in logical order; code that needs the unshaped
// form has StoredArabic instead.
std::string LocalizationManager::GetArabicTranslation(std::string_view key) {
    const Entry* entry = Find(key);
    return entry ? engine::ArabicShaper::Shape(entry->arabic) : std::string(key);
}

// An unknown key gives the key back, so for a product missing from the table the player would see
// its English name.
std::string LocalizationManager::GetPortugueseTranslation(std::string_view key) {
    const Entry* entry = Find(key);
    return std::string(entry ? entry->portuguese : key);
}

// For "Milk", index 2 gives "Leite", index 1 gives the shaped form of "حليب", and 0, 7 or -1 all
// give "Milk". No index is rejected, so a wrong one shows up as English text and not as an error.
std::string LocalizationManager::GetTranslation(std::string_view key, int languageIndex) {
    if (languageIndex == 2) return GetPortugueseTranslation(key);
    if (languageIndex == 1) return GetArabicTranslation(key);
    return GetEnglishTranslation(key);
}

// Upper bound for walking the table with KeyAt: valid indexes run from 0 to KeyCount() - 1, that
// is 68.
std::size_t LocalizationManager::KeyCount() { return kEntries.size(); }

// An index past the end gives an empty view instead of reading outside the array. A negative
// number converted to size_t becomes huge and ends up there too.
std::string_view LocalizationManager::KeyAt(std::size_t index) {
    return index < kEntries.size() ? kEntries[index].key : std::string_view();
}

// Unlike the getters, an unknown key gives an empty view and not the key, so a caller can tell a
// missing entry from a found one. The view points into the static table and stays valid.
std::string_view LocalizationManager::StoredArabic(std::string_view key) {
    const Entry* entry = Find(key);
    return entry ? entry->arabic : std::string_view();
}

} // namespace game
