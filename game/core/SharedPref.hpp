#pragma once

namespace game {

/// Names of saved keys; each constant's value equals its name.
struct SharedPref {
    static constexpr const char* MovingTutorial = "MovingTutorial";
    static constexpr const char* RotatingTutorial = "RotatingTutorial";
    static constexpr const char* UserAge = "UserAge";
    static constexpr const char* CurrentUserAge = "CurrentUserAge";
    static constexpr const char* PlayerAvatarNum = "PlayerAvatarNum";
    static constexpr const char* IsRegistered = "IsRegistered";
    static constexpr const char* UserName = "UserName";
    static constexpr const char* CurrentUserGender = "CurrentUserGender";
    static constexpr const char* PendingDeliveries = "PendingDeliveries";
    static constexpr const char* ShelfData = "ShelfData";
    static constexpr const char* ShopOpenStatus = "ShopOpenStatus";
    static constexpr const char* Cash = "Cash";
    static constexpr const char* Light = "Light";
    static constexpr const char* LaptopTut = "LaptopTut";
    static constexpr const char* DeliveryTutorial = "DeliveryTutorial";
    static constexpr const char* ShelfSettingTutorial = "ShelfSettingTutorial";
    static constexpr const char* DustbinTutorial = "DustbinTutorial";
    static constexpr const char* ShelfPriceSetTut = "ShelfPriceSetTut";
    static constexpr const char* ShopOpenCloseTut = "ShopOpenCloseTut";
    static constexpr const char* CounterTut = "CounterTut";
    static constexpr const char* IsShelfBought = "IsShelfBought";
    static constexpr const char* BoosterAmount = "BoosterAmount";
    static constexpr const char* shelfCount = "shelfCount";
    static constexpr const char* myLanguage = "myLanguage";
    static constexpr const char* MarketName = "MarketName";
    static constexpr const char* DayNumber = "DayNumber";
};

} // namespace game
