// What the arena server sends an online flight, one handler per command. Every field is read by
// name and checked; a message that does not parse is dropped with a debug line (counted, so a
// flooding server cannot fill the log), never half applied.
#include "scenes/online/VkOnlineFlightSceneController.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/VkDamageController.hpp"
#include "maps/VkFlightMap.hpp"
#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/online/VkAdvancedMapFeed.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkTowerControllerBase.hpp"
#include "world/VkWorldScene.hpp"

namespace {

using PS = VkPlayerSettings;
using net::Command;
using net::VkTcpClient;

// Each constant ties one named field to a command the server sends to the client. The handlers
// below read through these, so a field's place in the message is not repeated in their code, and a
// field is only meant for messages of its own command.
constexpr net::Field kHandshakeStatus = net::toClient(Command::PL_RES, "status");
constexpr net::Field kJoinName = net::toClient(Command::PL_JOIN, "name");
constexpr net::Field kJoinTeam = net::toClient(Command::PL_JOIN, "team");
constexpr net::Field kLeftId = net::toClient(Command::PL_LEFT, "id");
constexpr net::Field kLeftName = net::toClient(Command::PL_LEFT, "name");
constexpr net::Field kAirfieldsStatus = net::toClient(Command::AF_UPD_RES, "status");
constexpr net::Field kAirfieldsLines = net::toClient(Command::AF_UPD_RES, "lines");
constexpr net::Field kLandedStatus = net::toClient(Command::PL_LANDED_RES, "status");
constexpr net::Field kLandedAirfield = net::toClient(Command::PL_LANDED_RES, "airfield");
constexpr net::Field kLandedText = net::toClient(Command::PL_LANDED_RES, "text").fromEnd();
constexpr net::Field kKillVictim = net::toClient(Command::KILL, "victim");
constexpr net::Field kKillObject = net::toClient(Command::KILL_GRND, "object");
constexpr net::Field kAllName = net::toClient(Command::PL_MSGA_RES, "name");
constexpr net::Field kAllText = net::toClient(Command::PL_MSGA_RES, "text");
constexpr net::Field kTeamName = net::toClient(Command::PL_MSGT_RES, "name");
constexpr net::Field kTeamTeam = net::toClient(Command::PL_MSGT_RES, "team");
constexpr net::Field kTeamText = net::toClient(Command::PL_MSGT_RES, "text");
constexpr net::Field kSquadName = net::toClient(Command::PL_MSGS_RES, "name");
constexpr net::Field kSquadSquad = net::toClient(Command::PL_MSGS_RES, "squadronName");
constexpr net::Field kSquadText = net::toClient(Command::PL_MSGS_RES, "text");

/// At most this much of a received text goes into a debug line.
std::string shown(std::string_view text) {
    // The limit counts bytes: a text of 200 bytes comes out as 120 bytes plus "...", 123 in all,
    // while one of exactly 120 stays whole.
    constexpr std::size_t kMax = 120;
    std::string out(text.substr(0, kMax));
    // Control bytes become blanks, so a line break in a received text cannot start a new line in
    // the log. The cast keeps bytes from 0x80 up out of the test where char is signed and they
    // would be negative.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (text.size() > kMax) out += "...";
    return out;
}

// Compares without regard to case, byte by byte: "Red1" equals "RED1" but not "Red10". The length
// test comes first because the loop indexes b by a's size. The casts are needed since std::tolower
// is undefined for negative values other than EOF.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// Fills the table that handleArenaMessage dispatches through. The stored closures hold this, so
// they must not be called once the controller is gone.
void VkOnlineFlightSceneController::registerArenaHandlers() {
    // Wraps a member function as a table entry. The inner closure copies h and this, because the
    // helper itself ends with this function while the entries stay in use.
    auto on = [this](Command c, void (VkOnlineFlightSceneController::*h)(const net::Incoming&)) {
        arenaHandlers_.on(c, [this, h](const net::Incoming& in) { (this->*h)(in); });
    };
    arenaHandlers_.on(Command::AUT_RES, [this](const net::Incoming&) {
        // The server wants the handshake again, at once (not after a refusal: that would loop).
        if (arenaRefused_ || !vkTcpClientGameServer) return;
        // The state goes to SENT before the request is sent; onArenaHandshake moves it on to OK
        // when the answer is positive.
        autenticationStatusGameServer = VkTcpClient::AUT_STATE_SENT;
        sendArena(net::message(Command::PL_REQ, {PS::PlayerId, PS::PlayerToken}));
    });
    on(Command::PL_RES, &VkOnlineFlightSceneController::onArenaHandshake);
    on(Command::PL_JOIN, &VkOnlineFlightSceneController::onPlayerJoin);
    on(Command::PL_LEFT, &VkOnlineFlightSceneController::onPlayerLeft);
    on(Command::AF_UPD_RES, &VkOnlineFlightSceneController::onAirfields);
    on(Command::AC_UPD, &VkOnlineFlightSceneController::onUpdate);
    // Both kinds of burst share one handler; the parsed burst's artillery flag tells them apart.
    // The three damage reports further down share one too, and there the command itself decides.
    on(Command::AAA_FIRE, &VkOnlineFlightSceneController::onBurst);
    on(Command::ARTY_FIRE, &VkOnlineFlightSceneController::onBurst);
    on(Command::AC_GUN, &VkOnlineFlightSceneController::onGun);
    on(Command::AC_DMG, &VkOnlineFlightSceneController::onDamage);
    on(Command::PL_LANDED_RES, &VkOnlineFlightSceneController::onLanded);
    on(Command::AAA_DMG_RPT, &VkOnlineFlightSceneController::onGroundReport);
    on(Command::ARTY_DMG_RPT, &VkOnlineFlightSceneController::onGroundReport);
    on(Command::OBB_DMG_RPT, &VkOnlineFlightSceneController::onGroundReport);
    arenaHandlers_.on(Command::INFO, [this](const net::Incoming& in) { Log(std::string(in.payload())); });
    // onKill takes an extra argument for air or ground, so these two need closures of their own
    // instead of the helper above.
    arenaHandlers_.on(Command::KILL, [this](const net::Incoming& in) { onKill(in, false); });
    arenaHandlers_.on(Command::KILL_GRND, [this](const net::Incoming& in) { onKill(in, true); });
    on(Command::SCORE, &VkOnlineFlightSceneController::onScore);
    on(Command::PL_MSGA_RES, &VkOnlineFlightSceneController::onChat);
    on(Command::PL_MSGT_RES, &VkOnlineFlightSceneController::onChat);
    on(Command::PL_MSGS_RES, &VkOnlineFlightSceneController::onChat);
    // The arena also tells the time of day; the account connection's GAME_TIME sets it.
    arenaHandlers_.on(Command::GAME_TIME, [](const net::Incoming&) {});
}

void VkOnlineFlightSceneController::noteDroppedArena(const std::string& what, std::size_t bytes) {
    // Counted before the test, so the number in the line includes this message. Lines appear for
    // drops 1 to 10, then for 1000, 2000 and so on; those between are only counted.
    ++droppedArena_;
    if (droppedArena_ <= 10 || droppedArena_ % 1000 == 0)
        engine::debugLog("arena message dropped: " + what + " (" + std::to_string(bytes) + " bytes; " +
                         std::to_string(droppedArena_) + " dropped so far)");
}

void VkOnlineFlightSceneController::handleArenaMessage(const std::string& text) {
    net::Drop why = net::Drop::None;
    // Parsed as a message travelling to the client. Only a text that passes reaches a handler, so
    // the handlers can rely on a known command and look at nothing but its fields.
    const auto in = net::Incoming::parse(text, net::Side::ToClient, &why);
    if (!in) {
        noteDroppedArena(std::string(net::describe(why)) + ": " + shown(text), text.size());
        return;
    }
    // Other commands of the arena (briefing answers) are not the flight's.
    arenaHandlers_.dispatch(in->command(), *in);
}

void VkOnlineFlightSceneController::onArenaHandshake(const net::Incoming& in) {
    if (in.textOr(kHandshakeStatus) == net::STATUS_OK) {
        autenticationStatusGameServer = VkTcpClient::AUT_STATE_OK;
        // Clearing the mark lets a later AUT_RES be answered again.
        arenaRefused_ = false;
        return;
    }
    // A refused log-in is not repeated until the connection is new: the player is told why.
    arenaRefused_ = true;
    // The reason is read by position, not through a named field; a refusal without one is shown as
    // "refused".
    const std::string reason(in.at(1).value_or("refused"));
    Log("Arena log-in refused: " + shown(reason));
    showInfoDialog("Arena", "The arena refused the log-in: " + shown(reason));
}

void VkOnlineFlightSceneController::onPlayerJoin(const net::Incoming& in) {
    const auto name = in.text(kJoinName);
    // The presence test must stand before name->empty(), which reads through the optional. At
    // least two fields are required in every game mode, even in the furball, where the team is not
    // used.
    if (!name || in.fieldCount() < 2 || name->empty()) {
        noteDroppedArena(std::string(in.name()) + " without a name", in.payload().size());
        return;
    }
    const std::string who = shown(*name);
    if (_gameMode == GAME_MODE_FURBALL)
        Log(who + " joined");
    else
        Log(who + " joined team " + shown(in.textOr(kJoinTeam)));
    // The name is compared as received, not in the cleaned and shortened form kept for the log.
    // The player's own join is logged but makes no sound.
    if (playerJoined && !sameName(*name, PS::PlayerName)) playerJoined->play();
}

void VkOnlineFlightSceneController::onPlayerLeft(const net::Incoming& in) {
    const auto id = vknum::parseInt(in.textOr(kLeftId));
    if (!id) {
        noteDroppedArena(std::string(in.name()) + " without an id", in.payload().size());
        return;
    }
    // Read before removeProxy runs, since the answer is needed afterwards to decide on the log
    // line.
    const bool had = playerDataMap.count(*id) != 0;
    removeProxy(*id, "");
    // Someone who had no proxy is still announced if the message names him; an unknown id without
    // a name leaves no line.
    if (had || in.text(kLeftName)) Log(shown(in.textOr(kLeftName)) + " left");
}

void VkOnlineFlightSceneController::onAirfields(const net::Incoming& in) {
    if (in.textOr(kAirfieldsStatus) != net::STATUS_OK) return;
    // Each line holds an airfield and its team. A malformed line is dropped on its own and the
    // lines around it still take effect.
    for (std::string_view line : net::splitView(in.textOr(kAirfieldsLines), net::SEP_LINE)) {
        // A separator at the end of the list gives an empty last piece, which is not an error and
        // must not count as a dropped message.
        if (line.empty()) continue;
        const auto parts = net::split(line, net::SEP_RECORD);
        if (parts.size() != 2 || parts[0].empty()) {
            noteDroppedArena(std::string(in.name()) + " line " + shown(line), line.size());
            continue;
        }
        // The map may be absent, but the towers in the scene are updated either way.
        if (advancedMapController) advancedMapController->airfieldTeam(parts[0], parts[1]);
        VkTowerControllerBase::updateTowerController(scene(), parts[0], parts[1]);
    }
}

// Builds the aircraft for a remote pilot and fills in the map entry the caller has already made.
// Returns null if the type has no template or the instance has no VkAircraft; onUpdate then takes
// the entry out again.
VkAircraft* VkOnlineFlightSceneController::createProxy(const vkarena::AircraftState& s, PlayerData& data) {
    const engine::Template* tmpl = templateFor(s.type);
    if (!tmpl) return nullptr;
    engine::GameObject& o = scene().instantiate(*tmpl, s.position, s.rotation);
    auto* ac = o.getComponent<VkAircraft>();
    if (!ac) {
        // Without this the instance would stay in the scene with nothing in the player map
        // referring to it.
        scene().destroy(o);
        return nullptr;
    }
    o.tag = "aircraft";
    ac->vkName = s.name;
    ac->playerid = s.id;
    ac->proxy = true;
    ac->vkSquadronTag = s.squadTag;
    ac->vkSquadronName = s.squadName;
    ac->commands.push_back("engine 1");
    ac->throttleInput = 1.0f;
    ac->staticDisplay = false;
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    ac->eventListeners.push_back(this);
    // In the furball every other pilot is an enemy, whatever team he flies for.
    if (_gameMode == GAME_MODE_FURBALL)
        ac->vkTeam = PS::CurrentTeam == PS::TEAM_ALPHA ? PS::TEAM_BRAVO : PS::TEAM_ALPHA;
    else
        ac->vkTeam = s.team;
    data.pilot = std::make_unique<VkProxyPilot>();
    // The closure below keeps this pointer by value, so it does not depend on any local of
    // createProxy; it does need the scene to exist whenever it is called.
    engine::Scene* sc = &scene();
    data.pilot->crossesTerrain = [sc](engine::Vec3 from, engine::Vec3 to) {
        const engine::Vec3 d = to - from;
        const float len = glm::length(d);
        // Stops the division by len below from running on zero or nearly zero. For a step of (30,
        // 0, 40) len is 50 and the ray direction (0.6, 0, 0.8).
        if (len < 0.01f) return false;
        // All hits along the step are searched, not just the nearest, so an object in front of the
        // ground does not hide it.
        for (const engine::RaycastHit& hit : engine::Physics::raycastAll(*sc, from, d / len, len))
            if (hit.gameObject && hit.gameObject->tag == "terrain") return true;
        return false;
    };
    // A plain pointer: the entry's unique_ptr owns the pilot, so the entry has to outlive the
    // aircraft's use of it. Moving the entry's data would not change the pilot's address.
    ac->controlsWriter = data.pilot.get();
    data.aircraft = engine::Ref<engine::GameObject>(&o);
    data.vkAircraft = engine::Ref<VkAircraft>(ac);
    if (_vkMapController) _vkMapController->addAircraft(ac);
    Log(shown(s.name) + " joined in " + shown(s.type));
    return ac;
}

void VkOnlineFlightSceneController::onUpdate(const net::Incoming& in) {
    if (VkSessionState::showAC_UPD) Log(std::string(in.name()) + " " + shown(in.payload()));
    std::string why;
    const auto s = vkarena::parseUpdate(in, &why);
    if (!s) {
        noteDroppedArena(std::string(in.name()) + ": " + why, in.payload().size());
        return;
    }
    // The arena does not send a player his own state; a copy of the own id is not a proxy.
    if (std::to_string(s->id) == PS::PlayerId) return;
    const std::int64_t now = engine::Time::wallMillis();
    // Done before the proxy limit is tested, so the map also hears of pilots who get no aircraft
    // in the scene.
    if (advancedMapController)
        advancedMapController->playerUpdate(s->id, s->name, s->team, s->squadTag, s->squadName, s->position,
                                            s->rotation, now);
    auto it = playerDataMap.find(s->id);
    bool created = false;
    if (it == playerDataMap.end()) {
        // The limit applies to new ids only; pilots already in the map keep being updated when it
        // is full. The notice is logged once, not for each further message.
        if (playerDataMap.size() >= MAX_PROXIES) {
            if (!proxyCapLogged_) {
                proxyCapLogged_ = true;
                Log("More than " + std::to_string(MAX_PROXIES) + " players: the others are not shown");
            }
            return;
        }
        PlayerData data;
        data.id = s->id;
        // The entry goes in first so that createProxy fills it in place. If that fails it is
        // erased again, which leaves no entry without an aircraft and lets the next update try
        // anew.
        it = playerDataMap.emplace(s->id, std::move(data)).first;
        if (!createProxy(*s, it->second)) {
            playerDataMap.erase(it);
            noteDroppedArena(std::string(in.name()) + ": no aircraft of type " + shown(s->type),
                             in.payload().size());
            return;
        }
        created = true;
    }
    PlayerData& data = it->second;
    VkAircraft* ac = data.vkAircraft.get();
    // The aircraft can be gone while its entry remains. Dropping the entry here means the next
    // update from this id creates a fresh proxy.
    if (!ac) {
        playerDataMap.erase(it);
        return;
    }
    // Stays 0 when the scene has no camera. Otherwise it is measured to the position just
    // received, not to where the proxy stands at the moment.
    float cameraDistance = 0.0f;
    if (engine::GameObject* cam = VkWorldScene::camera(scene()))
        cameraDistance = glm::length(cam->transform().position() - s->position);
    // The last argument is true only for the update that created the proxy, so the pilot can tell
    // a first state from a following one.
    data.pilot->apply(*ac, *s, cameraDistance, now, created);
    ac->commands.push_back(s->engineOn ? "engine 1" : "engine 0");
    ac->updateDamageSecondaryProxy(s->totalDamage);
    // A negative time means there is no earlier update to measure from.
    if (data.lastUpdateTime >= 0) {
        const std::int64_t gap = now - data.lastUpdateTime;
        // Updates at 10000 and 12500 ms give a gap of 2500 and count as a lag if the aircraft is
        // near; a gap of exactly 2000 does not. The distance tested is the aircraft's own
        // cameraDistance, not the local variable above.
        if (gap > 2000 && ac->cameraDistance < 150.0f) ++data.lagWarningsCounter;
    }
    data.lastUpdateTime = now;
}

void VkOnlineFlightSceneController::onBurst(const net::Incoming& in) {
    std::string why;
    const auto b = vkarena::parseBurst(in, &why);
    if (!b) {
        noteDroppedArena(std::string(in.name()) + ": " + why, in.payload().size());
        return;
    }
    // With no shell template to build from, a valid burst is passed over without being counted as
    // dropped.
    if (!bullitPrefab.build) return;
    // The shell starts 3 units above the reported position.
    engine::GameObject& shell =
        scene().instantiate(bullitPrefab, b->position + engine::Vec3(0.0f, 3.0f, 0.0f), b->rotation);
    if (auto* c = shell.getComponent<VkBullitControl>()) {
        // Seen and heard only: the server reports what it hits.
        c->damage_amount = 0;
        c->proxy = true;
        if (b->artillery) c->maxAltitude = b->maxAltitude;
    }
    // The push follows the burst's rotation: the engine's forward direction turned by it, with an
    // impulse of 40.
    if (auto* rb = shell.getComponent<engine::RigidBody>())
        rb->addForce(b->rotation * engine::kForward * 40.0f, engine::ForceMode::Impulse);
    // Each shell gets its own random lifetime, so shells fired together do not all vanish at the
    // same moment.
    scene().destroy(shell, engine::Random::range(1.5f, 2.5f));
    if (audioSourceBullit) {
        audioSourceBullit->setVolume(0.7f);
        audioSourceBullit->play();
    }
}

void VkOnlineFlightSceneController::onGun(const net::Incoming& in) {
    const auto g = vkarena::parseGun(in);
    if (!g) {
        noteDroppedArena(std::string(in.name()) + " that does not parse", in.payload().size());
        return;
    }
    // Looked up with find, not with [], so a trigger from an unknown id does not create an empty
    // entry. Only onUpdate adds players.
    auto it = playerDataMap.find(g->id);
    if (it == playerDataMap.end() || !it->second.pilot) return;
    // The state is kept in the pilot and also written straight to the aircraft, so the trigger
    // takes effect without waiting for the next AC_UPD.
    it->second.pilot->trigger = g->firing ? 1 : 0;
    if (VkAircraft* ac = it->second.vkAircraft.get()) ac->triggerInput = it->second.pilot->trigger;
}

void VkOnlineFlightSceneController::onDamage(const net::Incoming& in) {
    std::string why;
    const auto d = vkarena::parseDamage(in, &why);
    if (!d) {
        noteDroppedArena(std::string(in.name()) + ": " + why, in.payload().size());
        return;
    }
    // A hit on the player's own aircraft goes through setDamage; one on another pilot goes to his
    // proxy through the secondary path below. A hit on an id with neither is ignored.
    if (_playerVkAircraft && d->to_id == _playerVkAircraft->playerid && !_playerVkAircraft->proxy) {
        _playerVkAircraft->setDamage(d->from_id, d->from_name, d->from_team, d->from_squadron, d->part,
                                     d->amount);
        return;
    }
    if (VkAircraft* proxy = proxyOf(d->to_id))
        proxy->setDamageSecondaryProxy(d->from_id, d->from_name, d->from_team, d->from_squadron, d->part,
                                       d->amount);
}

void VkOnlineFlightSceneController::onLanded(const net::Incoming& in) {
    if (in.textOr(kLandedStatus) == net::STATUS_OK) {
        const std::string airfield(in.textOr(kLandedAirfield));
        // The captured airfield is entered like a ground kill, under the player's current team and
        // squadron. Without a mission log only this entry is left out; the repair and refill still
        // follow.
        if (auto& mission = VkSessionState::vkMissionLogg)
            mission->groundKills.push_back(VkKillInfo{airfield, PS::CurrentTeam, PS::CurrentSquadronName});
        if (VkAircraft* ac = _playerVkAircraft) {
            ac->resetDamage();
            if (ac->vkAircraftModel) {
                ac->vkAircraftModel->currentAmmo = ac->vkAircraftModel->maxAmmo;
                ac->vkAircraftModel->currentFuel = ac->vkAircraftModel->maxFuel;
                ac->vkAircraftModel->engineStarted = true;
            }
        }
        showInfoDialog("Airfield Info",
                       "Successful take over!\n" + shown(airfield) + "\nCounts as one ground kill!");
        return;
    }
    // Any other status leaves aircraft and mission log as they are and shows the server's text.
    showInfoDialog("Airfield Info", shown(in.textOr(kLandedText)));
}

void VkOnlineFlightSceneController::onGroundReport(const net::Incoming& in) {
    const auto r = vkarena::parseGroundReport(in);
    if (!r) {
        noteDroppedArena(std::string(in.name()) + " that does not parse", in.payload().size());
        return;
    }
    if (r->totalDamage > 0)
        engine::debugLog(std::string(in.name()) + " " + shown(r->name) + " " +
                         std::to_string(r->totalDamage));
    const auto& towers = VkWorldScene::of(scene()).towers;
    // The pointer argument only carries the wanted component type and is never read, which is why
    // callers pass a typed nullptr. A tower without the object gives null, and the loops skip it.
    auto componentOf = [](engine::GameObject* o, auto* type) -> decltype(type) {
        return o ? o->getComponent<std::remove_pointer_t<decltype(type)>>() : nullptr;
    };
    const Command c = in.command();
    if (c == Command::AAA_DMG_RPT) {
        // The arena map strikes out a destroyed gun: all three down opens the airfield to a landing.
        if (advancedMapController)
            advancedMapController->aaaDamage(r->name, r->repaired ? 0 : r->totalDamage);
        // Filled once, from the three gun places of every tower, and keyed by the gun's own
        // vkName. A name not found after that is ignored.
        if (aaaMap.empty())
            for (VkTowerControllerBase* t : towers)
                for (engine::GameObject* g : {t->aaa_01, t->aaa_02, t->aaa_03})
                    if (auto* gun = componentOf(g, static_cast<VkAAAGunController*>(nullptr)))
                        aaaMap[gun->vkName] = gun;
        auto it = aaaMap.find(r->name);
        if (it == aaaMap.end()) return;
        it->second->vkTeam = r->team;
        it->second->totalDamage = r->totalDamage;
        // The reset comes after the reported damage is stored, so for a repaired gun the reset has
        // the last word.
        if (r->repaired) {
            it->second->resetDamage();
            Log(shown(r->name) + " repaired");
        }
    } else if (c == Command::ARTY_DMG_RPT) {
        // On a miss only the place named in the report is collected: a name containing "ARTY02"
        // gives slot 1 and adds arty_02 of every tower. A name with none of the three marks gives
        // -1, adds nothing and ends at the lookup below.
        if (!artyMap.count(r->name)) {
            const int slot = r->name.find("ARTY01") != std::string::npos   ? 0
                             : r->name.find("ARTY02") != std::string::npos ? 1
                             : r->name.find("ARTY03") != std::string::npos ? 2
                                                                           : -1;
            if (slot >= 0)
                for (VkTowerControllerBase* t : towers) {
                    engine::GameObject* g = slot == 0 ? t->arty_01 : slot == 1 ? t->arty_02 : t->arty_03;
                    if (auto* gun = componentOf(g, static_cast<VkARTYGunController*>(nullptr)))
                        artyMap[gun->vkName] = gun;
                }
        }
        auto it = artyMap.find(r->name);
        if (it == artyMap.end()) return;
        it->second->vkTeam = r->team;
        it->second->totalDamage = r->totalDamage;
        if (r->repaired) {
            it->second->resetDamage();
            Log(shown(r->name) + " repaired");
        }
    } else {
        // The arena map sees by the balloon's damage as well as its team: a shot-down balloon is blind.
        if (advancedMapController) {
            // The part before the first dot is passed as the airfield: "North.OBB" gives "North".
            // Without a dot find returns npos and substr yields the whole name.
            advancedMapController->balloonTeam(r->name.substr(0, r->name.find('.')), r->team);
            advancedMapController->balloonDamage(r->name, r->totalDamage);
        }
        if (!obbMap.count(r->name))
            for (VkTowerControllerBase* t : towers)
                if (auto* b = componentOf(t->obb_01, static_cast<VkObsBallonController*>(nullptr)))
                    obbMap[b->vkName] = b;
        auto it = obbMap.find(r->name);
        if (it == obbMap.end()) return;
        it->second->vkTeam = r->team;
        // Unlike the guns, a balloon keeps its total in a damage controller, which may be absent;
        // team and repair are still applied then.
        if (it->second->vkDamageController) it->second->vkDamageController->setTotalDamage(r->totalDamage);
        if (r->repaired) {
            it->second->resetDamage();
            Log(shown(r->name) + " repaired");
        }
    }
}

void VkOnlineFlightSceneController::onKill(const net::Incoming& in, bool ground) {
    // The two commands name their victim in different fields, so the flag must match the command
    // the message came with.
    const auto victim = in.text(ground ? kKillObject : kKillVictim);
    if (!victim || victim->empty()) {
        noteDroppedArena(std::string(in.name()) + " without a victim", in.payload().size());
        return;
    }
    auto& mission = VkSessionState::vkMissionLogg;
    // A kill outside a mission is not recorded; the message was valid, so it is not counted as
    // dropped either.
    if (!mission) return;
    VkKillInfo kill{std::string(*victim), PS::CurrentTeam, PS::CurrentSquadronName};
    (ground ? mission->groundKills : mission->airKills).push_back(std::move(kill));
}

void VkOnlineFlightSceneController::onScore(const net::Incoming& in) {
    // The payload goes over whole, since scoreText does the splitting into lines.
    if (rightInfo) rightInfo->setText(vkarena::scoreText(in.payload()));
}

void VkOnlineFlightSceneController::onChat(const net::Incoming& in) {
    switch (in.command()) {
    case Command::PL_MSGA_RES: {
        const auto name = in.text(kAllName);
        const auto text = in.text(kAllText);
        if (name && text) Log(shown(*name) + ": " + std::string(*text));
        return;
    }
    case Command::PL_MSGT_RES: {
        const auto name = in.text(kTeamName);
        const auto text = in.text(kTeamText);
        // A team message is shown only if its team is the player's current one, whatever the
        // server sends.
        if (name && text && in.textOr(kTeamTeam) == PS::CurrentTeam)
            Log("((" + shown(*name) + ": " + std::string(*text));
        return;
    }
    // Of the commands registered for this handler only PL_MSGS_RES is left here.
    default: {
        const auto name = in.text(kSquadName);
        const auto text = in.text(kSquadText);
        // A player without a squadron must be ruled out first: his empty name would otherwise
        // equal an empty squadron field and show him the message.
        if (name && text && !PS::CurrentSquadronName.empty() &&
            in.textOr(kSquadSquad) == PS::CurrentSquadronName)
            Log("[[" + shown(*name) + ": " + std::string(*text));
        return;
    }
    }
}
