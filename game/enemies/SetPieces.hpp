/*
 * Declares six scripted actors, each an mf::Component for its frame hooks and a SpecialActor so
 * that a listing can read them all the same way. That listing asks for a kind, a state string, an
 * optional distance and whether the actor is dead. The state string is an ordinary member returned
 * by copy, so whatever last wrote it decides what is reported. Four actors also declare a
 * per-frame hook; the dog and the extra do not. Only the car and the dog can report themselves
 * dead, since the others answer a constant false.
 */
#pragma once
// The scripted set pieces: small actors that make noise, run at the camera,
// ride a car or stand about, each a state string and a few timed steps.
//   AttackonCamera     a zombie that lunges when the player comes within 4.5 m
//   CarMovement        the zombie car: drives to P1, crashes on to P2, burns
//   EvilLaughing3level the laughing boss: laughs, strikes within 6 m, shakes the view
//   DogEating          the intro's dog: eats, barks, runs at the camera, bites
//   Helpme             the survivor who calls for help and runs
//   ZombieController   an extra that plays one animation state
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "game/enemies/SpecialActor.hpp"

namespace mf {
// These types appear here only as handle parameters, so forward declarations are enough. Code that
// reaches through a handle needs the full engine header.
class Animator;
class AudioSource;
class NavMeshAgent;
}  // namespace mf

namespace game {

class AttackonCamera : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "AttackonCamera";
    static void reflect(mf::TypeBuilder<AttackonCamera>& t);

    mf::Handle<mf::SceneObject> Target;
    mf::Handle<mf::SceneObject> Zombie;
    mf::Handle<mf::AudioSource> sound_scream;

    mf::Handle<mf::NavMeshAgent> agr;
    bool checkedrun = true;
    std::string behavior = "SeeTarget";
    // Starts at 0, which reads as standing on the target until a distance is stored.
    // special_distance() returns an optional instead, so having no target can be told apart from a
    // distance of zero.
    float TargetDistance = 0;

    void on_first_frame() override;
    void on_frame() override;
    void attacktoplayer();

    const char* special_kind() const override { return "jumpscare"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    // Constant, so the listing shows this actor as alive in every state, whatever behavior says.
    bool special_dead() const override { return false; }
};

class CarMovement : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "CarMovement";
    static void reflect(mf::TypeBuilder<CarMovement>& t);

    mf::Handle<mf::SceneObject> P1;
    mf::Handle<mf::SceneObject> P2;
    mf::Handle<mf::SceneObject> Fire;
    std::vector<mf::Handle<mf::SceneObject>> Zombie;  // the riders (models, not NPCs)
    mf::Handle<mf::AudioSource> sound_CarCrash;
    mf::Handle<mf::AudioSource> sound_engine;
    mf::Handle<mf::AudioSource> sound_Monster;

    mf::Handle<mf::NavMeshAgent> agr;
    std::string behavior = "default";
    float TargetDistance = 0;
    bool IsReachAtTarget = false;

    void on_first_frame() override;
    void on_frame() override;
    void Delaysound();
    void attacktoplayer();

    const char* special_kind() const override { return "car"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    // Follows the private flag and not behavior. Changing the state string alone does not make the
    // car count as dead.
    bool special_dead() const override { return riders_gone_; }

private:
    // False from construction, so the car is listed as alive until its own code sets this. Being
    // private and without a setter, it can't be changed by other classes.
    bool riders_gone_ = false;
};

class EvilLaughing3level : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "EvilLaughing3level";
    static void reflect(mf::TypeBuilder<EvilLaughing3level>& t);

    mf::Handle<mf::AudioSource> asEvilLaughing;
    mf::Handle<mf::AudioSource> asIWillKillYou;
    mf::Handle<mf::AudioSource> asAttack;
    mf::Handle<mf::SceneObject> Target;
    mf::Handle<mf::SceneObject> AllZombie;

    std::string behavior = "SeeTarget";
    float TargetDistance = 0;

    void on_first_frame() override;
    void on_frame() override;
    void Shakecamera();
    void KillAllZombie();
    // The handle is passed by value, which matters for a coroutine: value parameters are copied
    // into its frame and outlast any delay. A reference could be left dangling once the caller
    // returns.
    mf::Routine PlayAudioSound(mf::Handle<mf::AudioSource> file, float delay);

    const char* special_kind() const override { return "laugher"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    bool special_dead() const override { return false; }

private:
    mf::Handle<mf::Animator> anim_;
};

// There is no on_frame here, so progress comes from the separate step methods and not from a check
// made each frame. The current step is kept in the private step_, unlike the public behavior
// string of the other moving actors.
class DogEating : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "DogEating";
    static void reflect(mf::TypeBuilder<DogEating>& t);

    mf::Handle<mf::AudioSource> Dog_eatingSound;
    mf::Handle<mf::AudioSource> Dog_Barking;
    mf::Handle<mf::AudioSource> Dog_Bite;
    float timestop = 1.0f;
    mf::Handle<mf::SceneObject> Target;
    mf::Handle<mf::SceneObject> OtherDog;
    mf::Handle<mf::SceneObject> FlyingCAmera;

    mf::Handle<mf::NavMeshAgent> agr;

    void on_first_frame() override;
    void stopsound();
    void Attackoncamera();
    void dogbite();
    void finalstep();

    const char* special_kind() const override { return "dog"; }
    // The step it is at: eating, barking, running, biting, done.
    std::string special_behavior() const override { return step_; }
    std::optional<float> special_distance() const override;
    // Compares with the exact text "done". Renaming that step without changing this line would
    // leave the dog listed as alive for good.
    bool special_dead() const override { return step_ == "done"; }

private:
    void play_state(const char* state);
    mf::Handle<mf::Animator> anim_;
    // Has a value from construction, so special_behavior() gives a real step even before
    // on_first_frame has run.
    std::string step_ = "eating";
};

class Helpme : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "Helpme";
    static void reflect(mf::TypeBuilder<Helpme>& t);

    mf::Handle<mf::SceneObject> Target;
    mf::Handle<mf::AudioSource> asFlycamera;
    mf::Handle<mf::AudioSource> asPleaseHelpme;
    bool IsFirstPerson = false;

    mf::Handle<mf::NavMeshAgent> agr;
    mf::Handle<mf::Animator> anim;
    std::string behavior = "SeeTarget";
    float TargetDistance = 0;
    // Separate from Target being set: the handle can be valid while this is still false, so
    // neither one can stand in for the other.
    bool isSetTarget = false;

    void on_first_frame() override;
    void on_frame() override;
    void Talkanimation();
    void setDestination();
    mf::Routine PlayAudioSound(mf::Handle<mf::AudioSource> file, float delay);
    // name is a std::string by value so that the coroutine owns its text. A view or reference to a
    // temporary could be gone by the time the delay has passed.
    mf::Routine Playanimation(std::string name, float delay);

    const char* special_kind() const override { return "survivor"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    bool special_dead() const override { return false; }
};

class ZombieController : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "ZombieController";
    static void reflect(mf::TypeBuilder<ZombieController>& t);

    std::string animationName;
    mf::Handle<mf::Animator> anim;

    void on_first_frame() override;

    const char* special_kind() const override { return "extra"; }
    // The configured animation name doubles as the reported state, so an extra with no name set
    // lists an empty string.
    std::string special_behavior() const override { return animationName; }
    std::optional<float> special_distance() const override;
    bool special_dead() const override { return false; }

private:
    mf::Handle<mf::SceneObject> player_;  // only for the listing's distance
};

}  // namespace game
