// The set pieces' steps, most of them reached by timed calls of the same name.
#include "game/enemies/SetPieces.hpp"

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/nav_mesh_obstacle.hpp"
#include "engine/ui/tween.hpp"
#include "game/mission/FlythroughCameraController.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

// Arrival at a point the agent was sent to: measured along the ground, since
// the agent rides the navmesh a little above the point it was given.
float ground_distance(const mf::SceneObject& self, const mf::SceneObject& point) {
    mf::Vec3 d = point.transform().position() - self.transform().position();
    // A point 4 units along and 3 above reads as 4 rather than 5, so a height difference cannot
    // keep an arrival test from passing.
    d.y = 0;
    return mf::length(d);
}

// Does nothing unless both the agent and the destination exist, so callers can hand over unchecked
// handles. The goal is the object's position at the moment of the call, and a target that moves
// later is not followed unless this is called again.
void send_agent(const mf::Handle<mf::NavMeshAgent>& agent, const mf::SceneObject* to) {
    if (mf::NavMeshAgent* a = agent.get(); a && to) {
        a->resume();
        a->set_destination(to->transform().position());
    }
}

mf::Handle<mf::NavMeshAgent> own_agent(mf::SceneObject& obj) { return mf::Handle<mf::NavMeshAgent>(obj.get<mf::NavMeshAgent>()); }
// The agent is taken from the object itself, but the animator is searched for among its children,
// where the model may sit.
mf::Handle<mf::Animator> own_animator(mf::SceneObject& obj) {
    return mf::Handle<mf::Animator>(obj.in_children<mf::Animator>());
}

// The shared body of the PlayAudioSound routines: wait, then play.
mf::Routine play_after(mf::Handle<mf::AudioSource> file, float delay) {
    // The handle was passed by value, so the routine holds its own copy across the wait and does
    // not depend on the caller's variable.
    co_await mf::wait(delay);
    specials::play(file);
}

}  // namespace

// ---------------------------------------------------------------------------
// AttackonCamera

void AttackonCamera::reflect(mf::TypeBuilder<AttackonCamera>& t) {
    t.field("Target", &AttackonCamera::Target)
        .field("Zombie", &AttackonCamera::Zombie)
        .field("sound_scream", &AttackonCamera::sound_scream)
        .field("checkedrun", &AttackonCamera::checkedrun)
        .field("behavior", &AttackonCamera::behavior)
        .field("TargetDistance", &AttackonCamera::TargetDistance);
    // The timed call in on_frame names this method by string, so the two spellings must stay the
    // same.
    t.method("attacktoplayer", &AttackonCamera::attacktoplayer, mf::expose_timed | mf::expose_message);
}

void AttackonCamera::on_first_frame() {
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    agr = own_agent(object());
}

void AttackonCamera::on_frame() {
    const mf::SceneObject* target = Target.get();
    if (!target) return;
    TargetDistance = mf::distance(object().transform().position(), target->transform().position());
    // checkedrun arms the scare and is cleared below, so it happens once. The distance is still
    // refreshed every frame, before this test, and exactly 4.5 already triggers.
    if (!checkedrun || TargetDistance > 4.5f) return;
    // The distance goes to the log with the scare, not every frame of the mission.
    mf::log("TargetDistance  =   " + mf::fmt_float(TargetDistance));
    mf::log("zombieactionoccur");
    checkedrun = false;
    if (mf::SceneObject* z = Zombie.get())
        if (mf::Animator* a = z->in_children<mf::Animator>()) a->set_bool("action", true);
    specials::play(sound_scream);
    // Leaves two seconds for the scream and the animation before attacktoplayer stops the sound
    // and destroys this object.
    mf::call_later(*this, "attacktoplayer", 2.0);
    send_agent(agr, target);
    behavior = "default";
    if (mf::NavMeshAgent* a = agr.get()) a->set_enabled(false);
}

void AttackonCamera::attacktoplayer() {
    specials::stop(sound_scream);
    mf::destroy(&object());
}

std::optional<float> AttackonCamera::special_distance() const { return specials::distance(object(), Target.get()); }

// ---------------------------------------------------------------------------
// CarMovement

void CarMovement::reflect(mf::TypeBuilder<CarMovement>& t) {
    t.field("P1", &CarMovement::P1)
        .field("P2", &CarMovement::P2)
        .field("Fire", &CarMovement::Fire)
        .field("Zombie", &CarMovement::Zombie)
        .field("sound_CarCrash", &CarMovement::sound_CarCrash)
        .field("sound_engine", &CarMovement::sound_engine)
        .field("sound_Monster", &CarMovement::sound_Monster)
        .field("behavior", &CarMovement::behavior)
        .field("TargetDistance", &CarMovement::TargetDistance)
        .field("IsReachAtTarget", &CarMovement::IsReachAtTarget);
    t.method("Delaysound", &CarMovement::Delaysound, mf::expose_timed | mf::expose_message)
        .method("attacktoplayer", &CarMovement::attacktoplayer, mf::expose_timed | mf::expose_message);
}

// Starts a drive of two legs, to P1 and then to P2. behavior names the current leg, and on_frame
// moves it on at each arrival.
void CarMovement::on_first_frame() {
    agr = own_agent(object());
    send_agent(agr, P1.get());
    for (const auto& h : Zombie) {
        mf::SceneObject* rider = h.get();
        // Each rider's animator is looked up on its child named Zombie. A rider without that child
        // or animator is skipped, and the others still play.
        mf::SceneObject* body = rider ? rider->find_path("Zombie") : nullptr;
        if (mf::Animator* a = body ? body->get<mf::Animator>() : nullptr) a->play("carattack");
    }
    behavior = "FirstTarget";
    mf::call_later(*this, "Delaysound", 0.5);
}

// Starts only the engine, but sets both the engine and the monster sound to half volume.
void CarMovement::Delaysound() {
    specials::play(sound_engine);
    if (mf::AudioSource* s = sound_Monster.get()) s->volume = 0.5f;
    if (mf::AudioSource* s = sound_engine.get()) s->volume = 0.5f;
}

// Runs the drive as a small state machine. Within 0.5 of P1 the crash sounds and the second leg
// begins; within 1 of P2 the car parks and behavior becomes default, which neither branch handles,
// so the work ends there.
void CarMovement::on_frame() {
    if (behavior == "FirstTarget") {
        const mf::SceneObject* p1 = P1.get();
        if (!p1) return;
        TargetDistance = ground_distance(object(), *p1);
        if (TargetDistance > 0.5f) return;
        send_agent(agr, P2.get());
        behavior = "SecondTarget";
        specials::play(sound_CarCrash);
        specials::stop(sound_engine);
        // Both running sounds end with the crash, so the second leg is driven without them.
        specials::stop(sound_Monster);
    } else if (behavior == "SecondTarget") {
        const mf::SceneObject* p2 = P2.get();
        if (!p2) return;
        TargetDistance = ground_distance(object(), *p2);
        if (TargetDistance > 1 || IsReachAtTarget) return;
        IsReachAtTarget = true;
        // The riders stay for two seconds after the arrival before attacktoplayer removes them.
        mf::call_later(*this, "attacktoplayer", 2.0);
        behavior = "default";
        // The agent goes off before the obstacle on the same object comes on, so the parked car is
        // not steering and blocking at the same time.
        if (mf::NavMeshAgent* a = agr.get()) a->set_enabled(false);
        if (auto* block = object().get<mf::NavMeshObstacle>()) block->set_enabled(true);
        if (mf::SceneObject* fire = Fire.get()) fire->set_active(true);
    }
}

void CarMovement::attacktoplayer() {
    for (const auto& h : Zombie) mf::destroy(h.get());
    // Set even when the rider list is empty, so it records that this step ran rather than that
    // something was removed.
    riders_gone_ = true;
}

std::optional<float> CarMovement::special_distance() const {
    // The default state is entered only on arrival at P2, so it goes on measuring to P2. Any other
    // state measures to P1, and a missing point gives no distance at all.
    const mf::SceneObject* to = behavior == "SecondTarget" || behavior == "default" ? P2.get() : P1.get();
    if (!to) return std::nullopt;
    return ground_distance(object(), *to);
}

// ---------------------------------------------------------------------------
// EvilLaughing3level

void EvilLaughing3level::reflect(mf::TypeBuilder<EvilLaughing3level>& t) {
    t.field("asEvilLaughing", &EvilLaughing3level::asEvilLaughing)
        .field("asIWillKillYou", &EvilLaughing3level::asIWillKillYou)
        .field("asAttack", &EvilLaughing3level::asAttack)
        .field("Target", &EvilLaughing3level::Target)
        .field("AllZombie", &EvilLaughing3level::AllZombie)
        .field("behavior", &EvilLaughing3level::behavior)
        .field("TargetDistance", &EvilLaughing3level::TargetDistance);
    t.method("Shakecamera", &EvilLaughing3level::Shakecamera, mf::expose_timed | mf::expose_message)
        .method("KillAllZombie", &EvilLaughing3level::KillAllZombie, mf::expose_calls);
}

void EvilLaughing3level::on_first_frame() {
    specials::take_or_find(Target, "Main Camera", object(), "Target");
    anim_ = own_animator(object());
    // The laugh comes four seconds after the first frame, whether or not the target is near.
    mf::start(*this, "PlayAudioSound", PlayAudioSound(asEvilLaughing, 4));
}

mf::Routine EvilLaughing3level::PlayAudioSound(mf::Handle<mf::AudioSource> file, float delay) {
    return play_after(std::move(file), delay);
}

void EvilLaughing3level::on_frame() {
    const mf::SceneObject* target = Target.get();
    if (!target) return;
    TargetDistance = mf::distance(object().transform().position(), target->transform().position());
    // Runs only while behavior reads SeeTarget and the target is within 6 units. The change to
    // default at the end keeps the attack from starting again on the next frame.
    if (behavior != "SeeTarget" || TargetDistance > 6) return;
    if (mf::Animator* a = anim_.get()) a->play("attack");
    if (asAttack) {
        specials::play(asAttack);
        mf::call_later(*this, "Shakecamera", 1.0);
        // The shake and the group's removal hang on the attack sound: with one, the camera is
        // punched after 1 second and the group goes after 10; without one, neither is scheduled.
        mf::destroy(AllZombie.get(), 10.0);
    }
    // Finished whether or not it had an attack sound.
    behavior = "default";
}

void EvilLaughing3level::Shakecamera() {
    // The punch is about the x axis only and lasts 1.5 seconds. The target is looked up again here
    // because it may have gone since the call was scheduled.
    if (mf::SceneObject* target = Target.get()) mf::tweens().punch_rotation(*target, {100.f, 0.f, 0.f}, 1.5f);
}

// Clears the scene at once instead of waiting for the ten-second removal. All three sounds are
// stopped first, whichever of them is playing.
void EvilLaughing3level::KillAllZombie() {
    specials::stop(asEvilLaughing);
    specials::stop(asIWillKillYou);
    specials::stop(asAttack);
    mf::destroy(AllZombie.get());
}

std::optional<float> EvilLaughing3level::special_distance() const { return specials::distance(object(), Target.get()); }

// ---------------------------------------------------------------------------
// DogEating

void DogEating::reflect(mf::TypeBuilder<DogEating>& t) {
    t.field("Dog_eatingSound", &DogEating::Dog_eatingSound)
        .field("Dog_Barking", &DogEating::Dog_Barking)
        .field("Dog_Bite", &DogEating::Dog_Bite)
        .field("timestop", &DogEating::timestop)
        .field("Target", &DogEating::Target)
        .field("OtherDog", &DogEating::OtherDog)
        .field("FlyingCAmera", &DogEating::FlyingCAmera);
    t.method("stopsound", &DogEating::stopsound, mf::expose_timed | mf::expose_message)
        .method("Attackoncamera", &DogEating::Attackoncamera, mf::expose_timed | mf::expose_message)
        .method("dogbite", &DogEating::dogbite, mf::expose_timed | mf::expose_message)
        .method("finalstep", &DogEating::finalstep, mf::expose_calls);
}

// Without an animator this does nothing, so the sounds and the timed steps carry on regardless.
void DogEating::play_state(const char* state) {
    if (mf::Animator* a = anim_.get()) a->play(state);
}

// Starts a chain in which each step schedules the next. With timestop 3 the dog eats until 3
// seconds, barks until 5.5, runs until 6.5 and then bites. The chain ends there: none of these
// steps schedules finalstep, which has to be called from elsewhere.
void DogEating::on_first_frame() {
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    anim_ = own_animator(object());
    specials::play(Dog_eatingSound);
    play_state("Eat");
    mf::call_later(*this, "stopsound", timestop);
    agr = own_agent(object());
    if (mf::SceneObject* other = OtherDog.get()) other->set_active(true);
}

void DogEating::stopsound() {
    specials::stop(Dog_eatingSound);
    specials::play(Dog_Barking);
    play_state("Bark");
    step_ = "barking";
    // Gives the barking 2.5 seconds before the run begins.
    mf::call_later(*this, "Attackoncamera", 2.5);
}

void DogEating::Attackoncamera() {
    // The dog runs to where the target stands now. The bite follows a second later by the clock,
    // not on arrival.
    send_agent(agr, Target.get());
    play_state("Run");
    step_ = "running";
    mf::call_later(*this, "dogbite", 1.0);
}

void DogEating::dogbite() {
    specials::play(Dog_Bite);
    // The barking started in stopsound lasts through the run and is ended only here.
    specials::stop(Dog_Barking);
    play_state("Bite");
    step_ = "biting";
}

// Hands over to the fly camera before destroying the dog. A missing camera object or controller
// skips the handover, but the dog is still removed.
void DogEating::finalstep() {
    if (mf::SceneObject* fly = FlyingCAmera.get())
        if (auto* camera = fly->in_children<FlythroughCameraController>(true)) camera->delay();
    step_ = "done";
    mf::destroy(&object());
}

std::optional<float> DogEating::special_distance() const { return specials::distance(object(), Target.get()); }

// ---------------------------------------------------------------------------
// Helpme

void Helpme::reflect(mf::TypeBuilder<Helpme>& t) {
    t.field("Target", &Helpme::Target)
        .field("asFlycamera", &Helpme::asFlycamera)
        .field("asPleaseHelpme", &Helpme::asPleaseHelpme)
        .field("IsFirstPerson", &Helpme::IsFirstPerson)
        .field("behavior", &Helpme::behavior)
        .field("TargetDistance", &Helpme::TargetDistance)
        .field("isSetTarget", &Helpme::isSetTarget);
    t.method("Talkanimation", &Helpme::Talkanimation, mf::expose_timed | mf::expose_message)
        .method("setDestination", &Helpme::setDestination, mf::expose_timed | mf::expose_message);
}

// Lays out the whole scene as delays from the first frame: a sound at 0.5 seconds, the plea and
// the talk at 9, the run at 11 and removal at 30. The first two belong to the first-person version
// only.
void Helpme::on_first_frame() {
    specials::take_or_find(Target, "FPS Player", object(), "Target");
    anim = own_animator(object());
    agr = own_agent(object());
    if (IsFirstPerson) {
        mf::start(*this, "PlayAudioSound", PlayAudioSound(asFlycamera, 0.5f));
        mf::start(*this, "PlayAudioSound", PlayAudioSound(asPleaseHelpme, 9));
        // Uses the same 9 seconds as the plea, so voice and gesture begin together.
        mf::call_later(*this, "Talkanimation", 9.0);
    }
    // The run does not wait for the first-person cue.
    mf::start(*this, "Playanimation", Playanimation("Run", 11));
    // Matches the delay of the Run animation started above. Changing only one of them would make
    // the figure slide or run on the spot.
    mf::call_later(*this, "setDestination", 11.0);
    mf::destroy(&object(), 30.0);
}

mf::Routine Helpme::PlayAudioSound(mf::Handle<mf::AudioSource> file, float delay) {
    return play_after(std::move(file), delay);
}

// The name is taken by value so that the string lives in the routine itself and is still valid
// after the wait.
mf::Routine Helpme::Playanimation(std::string name, float delay) {
    co_await mf::wait(delay);
    if (mf::Animator* a = anim.get()) a->play(name);
}

void Helpme::Talkanimation() {
    if (mf::Animator* a = anim.get()) a->play("Talk");
}

void Helpme::setDestination() { send_agent(agr, Target.get()); }

void Helpme::on_frame() {
    // A skipped intro sends it off at once, without the talk.
    if (PlayerPref::isSkipCamera && !isSetTarget) {
        // Latched so that the skip is acted on once, although the preference may stay set for many
        // frames.
        isSetTarget = true;
        if (mf::Animator* a = anim.get()) a->play("Run");
        setDestination();
        // The talk queued for 9 seconds would otherwise break into the run. The calls queued for
        // 11 seconds remain and send the figure to wherever the target stands by then.
        mf::world().scheduler().cancel(*this, "Talkanimation");
    }
    const mf::SceneObject* target = Target.get();
    if (!target) return;
    TargetDistance = mf::distance(object().transform().position(), target->transform().position());
    // The attack plays once, at 6 units or nearer, because behavior leaves SeeTarget in the same
    // step.
    if (behavior == "SeeTarget" && TargetDistance <= 6) {
        if (mf::Animator* a = anim.get()) a->play("attack");
        behavior = "default";
    }
}

std::optional<float> Helpme::special_distance() const { return specials::distance(object(), Target.get()); }

// ---------------------------------------------------------------------------
// ZombieController

void ZombieController::reflect(mf::TypeBuilder<ZombieController>& t) {
    t.field("animationName", &ZombieController::animationName);
}

// Plays a single named animation and keeps the player only for measuring. The search happens once,
// so if no such object exists at this point the handle stays empty.
void ZombieController::on_first_frame() {
    anim = own_animator(object());
    if (mf::Animator* a = anim.get()) a->play(animationName);
    if (mf::SceneObject* p = mf::find("FPS Player")) player_ = p->handle();
}

std::optional<float> ZombieController::special_distance() const { return specials::distance(object(), player_.get()); }

}  // namespace game
