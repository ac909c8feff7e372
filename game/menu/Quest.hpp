#pragma once
// The quest page: one hundred quests of ten kinds whose progress comes from
// the play statistics. Before its first frame it writes the task texts,
// recomputes and stores every quest's progress and counts the quests ready to
// collect; resetQuest fills the rows, ready ones first.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace mf {
class Text;
}

namespace game {

struct QuestItem {
    static constexpr const char* type_name = "QuestItem";
    static void reflect(mf::RecordBuilder<QuestItem>& r);
    int No = 0;
    int Percentage = 0;
    int Original_Percentage = 0;
    int medal = 0;
    std::string Task;
};

class Quest : public mf::Component {
public:
    static constexpr const char* type_name = "Quest";
    static void reflect(mf::TypeBuilder<Quest>& t);

    static constexpr int kQuests = 100;

    std::vector<QuestItem> items;
    std::vector<mf::Handle<mf::SceneObject>> quest;
    std::vector<int> medal;
    std::vector<std::string> QuestTask;
    std::vector<int> Target;
    int totalquest = 0;
    mf::Handle<mf::Text> TextTotalQuest;
    // The object whose children are the rows; this object when unset. The page
    // may start hidden: the progress and the ready count are worked out when
    // the menu loads, so this component sits on an object that is active then.
    mf::Handle<mf::SceneObject> page;

    // The data must cover every quest before anything indexes it.
    void on_create() override;
    void on_first_frame() override;

    void resetQuest();
    void LogItems(std::string title);

    // Quests the data covers (0 when it failed its check), and a quest's reward.
    int quest_count() const { return data_ok_ ? kQuests : 0; }
    int medal_of(int n) const;
    // The statistic quest n counts and its progress now, in percent, as the page stores it.
    int computed_progress(int n) const;

private:
    std::vector<mf::SceneObject*> rows();

    bool data_ok_ = false;
};

}  // namespace game
