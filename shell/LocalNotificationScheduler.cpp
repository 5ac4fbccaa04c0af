/*
 * Provides the eleven texts and the instance check that the base class calls on creation,
 * registration first. Each text becomes one reminder, so the length of the list sets how many are
 * scheduled.
 */
#include "shell/LocalNotificationScheduler.h"

namespace Orvanta {

std::vector<std::string> LocalNotificationScheduler::BuiltInTexts() const {
    return {
        "عشااااق الطارة واجواء تطعيس اين انتم !! يبيلها هجوله ",
        "بلقب ولا بدون لقب .. تبي تنافس تعقب",
        "كل طارة وله شيمة جيناكم على الكامري تحشيمه",
        "جولة لرضاكم ... ما وحشانكم",
        "جن جنوني .. خلنا نتابع فنونك",
        "يلا نهجول فوت وادعس",
        "الجووو حق تطعيس",
        "اسمع وانا اخوك خذها مني نصيحة .. اضحك و استهبل و هجول",
        "المفروض ماأصرح بأفكاري بس والله الجو حق تفحيط",
        "هجولها براحتك، واترك الشارع يحكم",
        "جاهز تعيش التحدي؟ خلّ الهجولة تبدي",
    };
}

bool LocalNotificationScheduler::RegisterInstance() {
    // Registering the holder again succeeds; a different one is refused while the holder lives.
    if (_instance && _instance.Get() != this) return false;
    _instance = this;
    return true;
}

} // namespace Orvanta
