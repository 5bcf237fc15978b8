"""The game scene "game": the race controller with every reference it needs, the race screen with
its touch controls, the panels, the cameras, the bursts, and its own copies of the store and the
sound manager (each removes itself when the run already has one)."""
import functools

from .scene import obj, comp, instance, mesh, ref, call, write_scene, write_template
from . import pieces as P
from . import replay
from . import vehicles as V
from . import water
from . import assists_ui
from . import way_out
from . import widgets as W
from . import medals
from . import coach
from . import ghost_codes
from . import seeing
from .widgets import CENTER, rect, label, box, full

# The chase cameras pull in in front of everything solid but the crates, which break at a touch.
CAMERA_OBSTACLES = -1 & ~(1 << P.PROPS_LAYER)

VSI = "VehicleStandardInput"
GM = "GameManager"


# The race's buttons carry smaller labels than the menus'.
button = functools.partial(W.button, fs=26)


def hold(name, text, press, release, color=(1, 1, 1, 0.35), **r):
    return obj(name, components=[rect(**r), comp("Image", color=list(color)),
                                 comp("PressReleaseButton", onPress=press, onRelease=release)],
               children=[label("Label", text, 24, (0, 0, 0, 0.8), amin=(0, 0), amax=(1, 1), size=(0, 0))])


def race_screen():
    vsi = "vehicleInput"
    kids = [
        box("TimerBox", (0, 0, 0, 0.45), [label("Text", "", 34, id="timerText", amin=(0, 0), amax=(1, 1), size=(0, 0))],
            id="timerBox", amin=(0.5, 1), pos=(0, -40), size=(180, 56)),
        box("CoinBox", (0, 0, 0, 0.45), [
            obj("CoinIcon", components=[rect(amin=(0, 0.5), pos=(28, 0), size=(36, 36)), comp(
                "Image", sprite="ui/coin.png", color=[1, 1, 1, 1], preserveAspect=True, raycastTarget=False)]),
            label("Text", "0", 30, (1, 0.85, 0.2, 1), id="coinsGameplay", amin=(0, 0), amax=(1, 1), pos=(20, 0),
                  size=(-40, 0))],
            amin=(1, 1), pos=(-110, -40), size=(180, 56)),
        label("NitroLabel", "Nitro", 22, amin=(0, 1), pos=(45, -40), size=(70, 28)),
        box("NitroBack", (0, 0, 0, 0.45), [obj("NitroBar", id="nitroBar", components=[
            rect((0, 0), (1, 1), (0, 0), (-8, -8)), comp("Image", color=[0.2, 0.75, 1, 1], type=1, fillMethod=0,
                                                        fillAmount=1.0, raycastTarget=False)])],
            amin=(0, 1), pos=(185, -40), size=(200, 28)),
        # Speed, then checkpoints or place (RaceReadout fills both), then the standings.
        box("SpeedBox", (0, 0, 0, 0.45), [label("Text", "", 30, id="speedText", amin=(0, 0), amax=(1, 1),
                                               size=(0, 0))],
            amin=(0, 1), pos=(110, -90), size=(200, 50)),
        box("ProgressBox", (0, 0, 0, 0.45), [
            label("Caption", "", 20, (0.85, 0.9, 1, 1), id="progressCaption", amin=(0, 0.5), pos=(58, 0),
                  size=(110, 40)),
            label("Value", "", 28, id="progressText", amin=(1, 0.5), pos=(-45, 0), size=(90, 40))],
            id="progressBox", active=False, amin=(0, 1), pos=(110, -145), size=(200, 50)),
        box("PositionPanel", (0, 0, 0, 0.35), [
            label("First", "", 22, id="pos0", amin=(0.5, 1), pos=(0, -18), size=(180, 30)),
            label("Second", "", 22, id="pos1", amin=(0.5, 1), pos=(0, -50), size=(180, 30)),
            label("Third", "", 22, id="pos2", amin=(0.5, 1), pos=(0, -82), size=(180, 30)),
            assists_ui.race_difficulty()],
            amin=(0, 1), pos=(110, -230), size=(200, 100)),
        button("PauseButton", "II", [call("gm", GM, "Pause")], amin=(1, 1), pos=(-40, -110), size=(64, 64)),
        touch_controls(vsi),
        button("ResetButton", "Reset", [call("gm", GM, "ResetCar")], amin=(1, 1), pos=(-150, -110), size=(140, 64)),
        label("Warning", "Capture all checkpoints first!", 34, (1, 0.3, 0.2, 1), id="warning", active=False,
              amin=(0.5, 0.5), pos=(0, 120), size=(1000, 60)),
        box("WaterDrops", (0.6, 0.8, 1, 0.18), id="waterDrops", active=False, amin=(0, 0), amax=(1, 1), size=(0, 0)),
    ]
    for k in range(3):
        # Each slot has its own row, and the two columns stand apart: pop-ups never stack.
        kids.append(label("Coin100_%d" % k, "+100", 40, (1, 0.85, 0.2, 1), id="coinAnim%d" % k, active=False,
                          amin=(0.5, 0.5), pos=(-110, 40 + 50 * k), size=(200, 50)))
        kids.append(label("Coin10_%d" % k, "+10", 36, (1, 0.95, 0.5, 1), id="tenCoinAnim%d" % k, active=False,
                          amin=(0.5, 0.5), pos=(110, 40 + 50 * k), size=(200, 50)))
        for o in kids[-2:]:
            o["components"].append(comp("Shadow", effectDistance=[2, -2]))
    kids += ghost_race_notices()
    seeing.scale_with_text(kids, seeing.RACE_READOUTS)
    return full("Gameplay", (0, 0, 0, 0), kids, "gameplay", extra=[comp(
        "RaceReadout", speedText=ref("speedText"), progressText=ref("progressText"),
        captionText=ref("progressCaption"))])


def touch_controls(vsi):
    """The on-screen driving controls: the steering of the chosen type on the left (buttons, a wheel
    or the tilt hint, one at a time), the pedals and nitro on the right. Hidden until the player
    touches or clicks (shown from the start on phones)."""
    def group(name, children, id):
        return obj(name, id=id, active=False, components=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=children)
    steer = group("SteerButtons", [
        hold("SteerLeft", "<", [call(vsi, VSI, "SteerInput", -1.0)], [call(vsi, VSI, "SteerInput", 0.0)],
             amin=(0, 0), pos=(90, 90), size=(130, 130)),
        hold("SteerRight", ">", [call(vsi, VSI, "SteerInput", 1.0)], [call(vsi, VSI, "SteerInput", 0.0)],
             amin=(0, 0), pos=(240, 90), size=(130, 130))], "steerButtons")
    wheel = obj("SteeringWheel", id="steeringWheel", active=False, components=[
        rect((0, 0), (0, 0), (165, 165), (250, 250)), comp("Image", sprite="wheel", color=[1, 1, 1, 0.9]),
        comp("SteeringWheel", onSteer=[call(vsi, VSI, "SteerInput", 0.0)])])
    def plain(name, color, children=(), id=None, **r):
        return box(name, color, children, id=id, raycast=False, **r)
    # A level that leans with the device, over its caption.
    tilt = group("TiltHint", [
        plain("Dial", (0, 0, 0, 0.35), [plain("Level", (1, 0.55, 0.1, 0.95), id="tiltLevel", size=(200, 10)),
                                        plain("Mark", (1, 1, 1, 0.9), size=(6, 36))],
              amin=(0, 0), pos=(165, 120), size=(240, 60)),
        label("Text", "Tilt to steer", 26, (1, 1, 1, 0.85), amin=(0, 0), pos=(165, 60), size=(260, 40))], "tiltHint")
    pedals = group("Pedals", [
        hold("Throttle", "GO", [call(vsi, VSI, "RaceInput", 1)], [call(vsi, VSI, "RaceInput", 0)],
             amin=(1, 0), pos=(-90, 90), size=(130, 130)),
        hold("Brake", "BRK", [call(vsi, VSI, "BrakeInput", 1)], [call(vsi, VSI, "BrakeInput", 0)],
             amin=(1, 0), pos=(-240, 90), size=(130, 130)),
        hold("Handbrake", "HB", [call(vsi, VSI, "HandBrakeInput", 1)], [call(vsi, VSI, "HandBrakeInput", 0)],
             amin=(1, 0), pos=(-240, 240), size=(110, 110)),
        hold("Nitro", "NOS", [call(vsi, VSI, "NitroDown")], [call(vsi, VSI, "NitroUp")], (0.2, 0.75, 1, 0.5),
             amin=(1, 0), pos=(-90, 240), size=(110, 110))], "pedals")
    return obj("TouchControls", components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        comp("TouchControls", vehicleInput=ref(vsi), steerButtons=ref("steerButtons"), wheel=ref("steeringWheel"),
             tiltHint=ref("tiltHint"), tiltLevel=ref("tiltLevel"), pedals=ref("pedals"))],
               children=[steer, wheel, tilt, pedals])


def free_ride_camera():
    """On the race camera's rig: the follow camera free ride can switch to (V), off until then."""
    return [comp("CamerFollow", enabled=False),
            comp("FreeRideCamera", raceCamera=ref("vehicleCamera"), follow=ref("vehicleCamera"))]


def ghost_race_notices():
    """The split against the best run, under the timer; the missed-gate notice above the middle.
    Both clear of the touch controls in the corners."""
    split = label("SplitNotice", "", 40, id="splitNotice", active=False, amin=(0.5, 1), pos=(0, -112), size=(260, 56))
    # A dark outline: the white "0.0 s" over a bright sky read at barely 1.3:1 without it.
    split["components"].append(comp("Shadow", effectColor=[0.02, 0.05, 0.12, 0.9], effectDistance=[2, -2],
                                    outline=True))
    return [split,
            # On a dark band, so it reads over sand, bright water and white cloud alike (at least
            # 4.5:1, measured by tests/game/rendering/hud_contrast_test.cpp).
            box("MissedGate", (0, 0, 0, 0.72), [
                label("Text", "Missed a gate! Follow the arrow back", 34, (1, 0.8, 0.25, 1), amin=(0, 0), amax=(1, 1),
                      size=(-24, 0))],
                id="missedGate", active=False, amin=(0.5, 0.5), pos=(0, 200), size=(760, 64), raycast=False)
            ] + coach.practice_labels()


def ghost_race_result():
    """The run's time against the best on the complete panel, right of the coin column."""
    col = dict(amin=(0.75, 0.5))
    place = label("Place", "", 40, (1, 0.85, 0.2, 1), id="place", pos=(0, 205), size=(340, 56), **col)
    place["children"] = [assists_ui.place_difficulty("complete", 250)]
    return [place,
            label("RunTime", "", 36, id="runTime", pos=(0, 150), size=(340, 50), **col),
            label("BestTime", "", 30, (0.85, 0.9, 1, 1), id="bestTime", pos=(-65, 100), size=(210, 44), **col),
            label("BestDiff", "", 30, id="bestDiff", pos=(100, 100), size=(120, 44), **col),
            label("NewBest", "New best", 40, (1, 0.85, 0.2, 1), id="newBest", active=False, pos=(0, 45),
                  size=(340, 56), **col)] + (
        medals.result_lines(col) + coach.time_lost() + coach.rival_lines("complete", -104))


def ghost_race_objects():
    write_template(V.GHOST, V.ghost_template())
    return [obj("GhostRace", components=[comp(
                "GhostRace", ghostPrefab=V.GHOST, splitText=ref("splitNotice"), runTimeText=ref("runTime"),
                bestTimeText=ref("bestTime"), bestDiffText=ref("bestDiff"), newBestMark=ref("newBest"),
                assistedBestMark=ref("assistedBest"))]),
            obj("MissedGate", components=[comp("MissedGate", notice=ref("missedGate"))]),
            medals.medal_race(),
            *coach.coach_objects(),
            obj("RaceResult", components=[comp("RaceResult", placeText=ref("place"), failPlaceText=ref("failPlace"),
                                                failTimeText=ref("failTime"), failBestText=ref("failBest"))])]


def panels():
    def title(text):
        return label("Title", text, 46, amin=(0.5, 1), pos=(0, -70), size=(800, 70))

    pause = full("PausePanel", (0, 0, 0, 0.6), [
        title("Paused"),
        button("Resume", "Resume", [call("gm", GM, "Resume")], pos=(0, 60), size=(300, 70)),
        button("Restart", "Restart", [call("gm", GM, "Restart")], pos=(0, -30), size=(300, 70)),
        button("Home", "Home", [call("gm", GM, "Home")], pos=(0, -120), size=(300, 70))], "pause")
    add_time = full("AddTimePanel", (0, 0, 0, 0.6), [
        title("Time is up!"),
        label("Offer", "Watch a video for 60 more seconds?", 30, pos=(0, 80), size=(800, 50)),
        button("Watch", "Watch video", [call("gm", GM, "WatchVideoToAddTime")], pos=(0, -10), size=(320, 70)),
        button("NoThanks", "No thanks", [call("gm", GM, "NoThanks")], (0.5, 0.5, 0.5, 0.95), pos=(0, -100),
               size=(320, 70))], "addTime")
    complete = full("CompletePanel", (0, 0.1, 0.2, 0.55), [
        title("Level complete"),
        label("EarnedCaption", "Coins earned", 26, amin=(0.25, 0.5), pos=(0, 150), size=(300, 40)),
        label("Earned", "0", 36, (1, 0.85, 0.2, 1), id="earned", amin=(0.25, 0.5), pos=(0, 105), size=(300, 50)),
        label("RewardCaption", "Level reward", 26, amin=(0.25, 0.5), pos=(0, 50), size=(300, 40)),
        label("Reward", "0", 36, (1, 0.85, 0.2, 1), id="reward", amin=(0.25, 0.5), pos=(0, 5), size=(300, 50)),
        # The balance after the pay, not a sum of the two above: named as the coins it is.
        label("TotalCaption", "Coins", 26, amin=(0.25, 0.5), pos=(0, -50), size=(300, 40)),
        label("Total", "0", 36, (1, 0.85, 0.2, 1), id="total", amin=(0.25, 0.5), pos=(0, -95), size=(300, 50)),
        obj("DoubleReward", id="double", components=[
            rect((0.25, 0.5), (0.25, 0.5), (0, -170), (340, 64)), comp("Image", color=[0.95, 0.6, 0.1, 0.95]),
            comp("Button", onClick=[call("gm", GM, "DoubleReward")])], children=[
            obj("Label", components=[rect((0, 0), (1, 1), (0, 0), (0, 0)),
                                     comp("Text", text="Double reward (video)", fontSize=24, alignment=CENTER,
                                          raycastTarget=False)])]),
        # The bottom row stands above the banner's strip (50 high at the bottom centre).
        button("Next", "Next", [call("gm", GM, "Next")], amin=(0.5, 0), pos=(220, 100), size=(200, 70)),
        button("Restart", "Restart", [call("gm", GM, "Restart")], amin=(0.5, 0), pos=(0, 100), size=(200, 70)),
        button("Home", "Home", [call("gm", GM, "Home")], amin=(0.5, 0), pos=(-220, 100), size=(200, 70))] +
        ghost_race_result() + assists_ui.result_assists("complete", -80) + assists_ui.assisted_best_mark() +
        ghost_codes.complete_panel(), "complete")
    fail = full("FailPanel", (0.2, 0, 0, 0.55), [
        title("Level failed"),
        box("CheckPointsBox", (0, 0, 0, 0.4), [label("Text", "", 30, id="cpText", amin=(0, 0), amax=(1, 1), size=(0, 0))],
            amin=(0.25, 0.5), pos=(0, 100), size=(300, 56)),
        label("FinishAtText", "An opponent finished first", 30, (1, 0.4, 0.3, 1), id="finishAt", active=False,
              amin=(0.25, 0.5), pos=(0, 30), size=(500, 50)),
        label("CoinsCaption", "Coins", 26, amin=(0.25, 0.5), pos=(0, -30), size=(300, 40)),
        label("Coins", "0", 36, (1, 0.85, 0.2, 1), id="coinsGameover", amin=(0.25, 0.5), pos=(0, -75), size=(300, 50)),
        # Place (racing), time taken and the level's best, right of the coin column.
        dict(label("FailPlace", "", 40, (1, 0.85, 0.2, 1), id="failPlace", amin=(0.75, 0.5), pos=(0, 150),
                   size=(340, 56)), children=[assists_ui.place_difficulty("fail", 145)]),
        label("FailTime", "", 36, id="failTime", amin=(0.75, 0.5), pos=(0, 95), size=(340, 50)),
        label("FailBest", "", 30, (0.85, 0.9, 1, 1), id="failBest", amin=(0.75, 0.5), pos=(0, 45), size=(340, 44)),
        *coach.rival_lines("fail", -25),
        # Above the banner, as on the complete panel.
        button("Restart", "Restart", [call("gm", GM, "Restart")], amin=(0.5, 0), pos=(110, 100), size=(200, 70)),
        button("Home", "Home", [call("gm", GM, "Home")], amin=(0.5, 0), pos=(-110, 100), size=(200, 70))] +
        assists_ui.result_assists("fail", -95), "fail")
    loading = full("LoadingPanel", (0.02, 0.1, 0.2, 1), [label("Text", "Loading...", 44, size=(600, 80))], "loading")
    return [pause, add_time, complete, fail, loading]


def sound_manager():
    slots = {"buttonClickClip": "click", "coinPopClip": "coinPop", "coinPickClip": "coin", "coinPickClip2": "coin2",
             "nitroPickClip": "nitro", "explosionClip": "explosion", "purchaseClip": "purchase",
             "levelCompleteClip": "levelComplete", "coinsCounting": "coinsCounting", "bipClip": "bip",
             "beepClip": "beep", "checkPointClip": "checkpoint", "fireworkClip": "firework", "swooshClip": "swoosh"}
    return obj("SoundManager", id="sound", components=[
        comp("AudioSource", clip="music", loop=True, playOnAwake=True, volume=0.5),
        comp("AudioSource", playOnAwake=False),
        comp("SoundManager", bgAudioSource=ref("sound"), expoderClips=["explosion", "explosion2"],
             collisionClips=["collision", "collision2"], **slots)])


def burst_at_root(name, id, color, count=24):
    o = P.burst(name, color, count=count)
    o["id"] = id
    return o


def with_ad_callers(objects, pause):
    """The pause panel's and the game end's interstitial callers (2 pause, 3 game end), and the probe."""
    pause.setdefault("children", []).append(obj("AdsCaller", components=[comp("Adscaller_KVX", adLocation=2)]))
    for o in objects:
        if o.get("id") == "adsCallerEnd":
            o["components"] = [comp("Adscaller_KVX", adLocation=3)]
    return objects + [obj("InternetPing", components=[comp("CheckInternetPing_KVX", timeOut=1.0)])]


def finish_moment():
    """The banner over the finish line (on the canvas, outside the race screen, which goes at the
    line) and its two components: the banner with its slow motion, and the race end camera on the
    race camera's rig."""
    outline = comp("Shadow", effectColor=[0.05, 0.1, 0.2, 0.9], effectDistance=[3, -3], outline=True)
    title = label("Title", "Finish", 96, (1, 0.9, 0.2, 1), amin=(0.5, 1), pos=(0, -62), size=(700, 120))
    title["components"].append(outline)
    place = label("Place", "", 44, id="finishPlace", amin=(0.5, 0), pos=(0, 38), size=(700, 60))
    place["components"].append(dict(outline))
    banner = box("FinishBanner", (0, 0, 0, 0.35), [title, place], id="finishBanner", active=False, raycast=False,
                 amin=(0.5, 1), pos=(0, -170), size=(760, 190))
    objects = [obj("FinishBanner", components=[comp("FinishBanner", banner=ref("finishBanner"),
                                                    placeText=ref("finishPlace"), fireworks=ref("finishFireworks"))]),
               instance(P.FIREWORKS, "FinishFireworks", id="finishFireworks", active=False),
               obj("RaceEndCamera", components=[comp("RaceEndCamera", rig=ref("vehicleCamera"),
                                                    obstacleLayers=CAMERA_OBSTACLES)]),
               # For the menus' course pictures (tools/render-pictures): the whole course from above.
               obj("CourseOverview", components=[comp("CourseOverview", rig=ref("vehicleCamera"),
                                                      hide=[ref("canvas")])])]
    return banner, objects


def game_scene(vehicles, displays, levels, racing_levels):
    race_panels = panels()
    finish_banner, finish_objects = finish_moment()
    canvas = obj("Canvas", id="canvas", components=[comp("Canvas", referenceResolution=[1280, 720], expand=True)],
                 children=[race_screen()] + race_panels + [finish_banner] + [
                     obj("CountText", id="count", components=[
                         rect((0.5, 0.5), (0.5, 0.5), (0, 60), (600, 160)),
                         comp("Text", text="", fontSize=110, alignment=CENTER, color=[1, 0.9, 0.2, 1], raycastTarget=False),
                         # Dark outline: readable over the yellow gates and the sky.
                         comp("Shadow", effectColor=[0.05, 0.1, 0.2, 0.9], effectDistance=[3, -3], outline=True),
                         comp("Animator", states=[{"name": "pop", "motion": P.PULSE, "amount": [0.4, 0, 0],
                                                   "duration": 0.5, "loop": False}])])])
    env = obj("Environment", id="env", children=[
        obj("Water", components=[comp("Water", level=0.0)]),
        # A bike landing on the water splashes and wets the screen for a moment.
        water.ocean("Ocean", "vehicleCamera/MainCamera", [0, 0, 0], [400, 1, 400], extra=[comp(
            "WaterSplash", onWaterEnter=[call("gm", GM, "WaterEnter")], onDropsOff=[call("gm", GM, "DisableWaterDrops")],
            waterDrops=ref("waterDrops"))]),
        obj("Sun", id="sun", rotation=[32, -30, 0], components=[comp("Light", type=1, intensity=1.1)]),
        water.lighting(),
        # The chevrons running along every checkpoint gate's banner.
        obj("GateBanners", components=[comp("ScrollUV", mat=P.GATE_BANNER_MAT)]),
    ])
    gm_fields = {
        "pausePanel": ref("pause"), "gameplayPanel": ref("gameplay"), "addTimePanel": ref("addTime"),
        "missionCompletePanel": ref("complete"), "missionFailPanel": ref("fail"), "loadingPanel": ref("loading"),
        "vehiclesPrefabs": vehicles, "endVehiclesPrefabs": displays, "levelsPrefabs": levels,
        "racingLevelsPrefabs": racing_levels, "freeModePrefab": "prefabs/levels/freeride.json",
        "adsCallerEnd": ref("adsCallerEnd"), "waterDrops": ref("waterDrops"), "doubleRewardButton": ref("double"),
        "envObj": ref("env"), "finishAtText": ref("finishAt"), "freeModePos": ref("freeModePos"),
        "countText": ref("count"), "checkPointsText": ref("cpText"), "timerText": ref("timerText"),
        "coinsTextGameplay": ref("coinsGameplay"), "coinsTextGameover": ref("coinsGameover"),
        "coinsEarnedText": ref("earned"), "levelCompleteRewardText": ref("reward"),
        "coinsTextGameComplete": ref("total"), "nitroBar": ref("nitroBar"),
        "positionTexts": [ref("pos0"), ref("pos1"), ref("pos2")], "vehicleInput": ref("vehicleInput"),
        "camController": ref("camController"), "vehicleCamera": ref("vehicleCamera"),
        "positionManager": ref("positionManager"), "checkPointPS": ref("checkPointPS"), "coinPS": ref("coinPS"),
        "coinPSGift": ref("coinPSGift"), "waterEnterPS": ref("waterEnterPS"),
        "finishPointMat": P.FINISH_MAT, "foamMat": P.FOAM_MAT,
        "coinAnims": [ref("coinAnim%d" % k) for k in range(3)],
        "tenCoinAnims": [ref("tenCoinAnim%d" % k) for k in range(3)],
        "captureAllCheckpoints": ref("warning"),
    }
    objects = [
        obj("DatabaseManager", components=[comp("DatabaseManager")]),
        sound_manager(),
        obj("RewardedAdsController", components=[comp("RewardedAdsController")]),
        env,
        obj("CamController", id="camController", position=[0, 6, -14], components=[
            # Its camera is switched off: the main camera, drawn after it, covers the whole screen.
            comp("VehicleCameraController", obstacleLayers=CAMERA_OBSTACLES),
            comp("Camera", enabled=False, fieldOfView=60, farClipPlane=1500, depth=-1)]),
        obj("VehicleCamera", id="vehicleCamera", position=[0, 4, -10],
            components=[comp("VehicleCamera", obstacleLayers=CAMERA_OBSTACLES)] +
            free_ride_camera(), children=[
            obj("MainCamera", components=[comp("Camera", fieldOfView=60, farClipPlane=1500, depth=0),
                                          comp("AudioListener")])]),
        obj("NosSound", components=[comp("AudioSource", clip="nitro", loop=True, playOnAwake=False)]),
        obj("PositionManager", id="positionManager", components=[comp("PositionManager")]),
        burst_at_root("CheckPointPS", "checkPointPS", [1, 0.9, 0.2, 1], 40),
        burst_at_root("CoinPS", "coinPS", [1, 0.8, 0.1, 1], 24),
        burst_at_root("CoinPSGift", "coinPSGift", [1, 0.3, 0.6, 1], 40),
        burst_at_root("WaterEnterPS", "waterEnterPS", [0.8, 0.9, 1, 1], 30),
        obj("FreeModePos", id="freeModePos", position=[0, 0.5, 0]),
        obj("AdsCallerEnd", id="adsCallerEnd", active=False),
        # Near the level's finish the race cameras turn to follow the bike over the line.
        obj("RaceEndTrigger", components=[comp("RaceEndTrigger", onRaceEnd=[call("gm", GM, "RaceEndTriggerEnter")])]),
        canvas,
        obj("GameManager", id="gm", components=[comp("GameManager", **gm_fields)]),
        # Created after the race controller, so the vehicle and its nitro already exist.
        obj("VehicleInput", id="vehicleInput", components=[comp("VehicleStandardInput")]),
    ] + ghost_race_objects() + [assists_ui.readout()] + finish_objects + debug_overlay()
    objects += replay.install(canvas, race_panels, ["gameplay", "complete", "fail", "count"])
    objects = with_ad_callers(objects, race_panels[0])
    return write_scene("scenes/game.json", "game", way_out.mark_main(way_out.mark(objects, way_out.RACE), way_out.RACE_MAIN,
                                                                   way_out.RACE_MAIN_PATHS))


def debug_overlay():
    """The water and light tuning overlay, closed until F3 is pressed. Its starting values are the
    ocean's own, so opening it changes nothing until a bar moves."""
    return [obj("DebugOverlay", id="debugOverlay", active=False, components=[comp(
                "FrameCount", directLight=ref("sun"), oceanMat=water.OCEAN_MAT, reflectionIntensity=1.0,
                alpha=1.0)]),
            obj("DebugOverlayKey", components=[comp("DebugOverlayKey", overlay=ref("debugOverlay"))])]


def P_mesh(shape, material):
    return mesh(shape, material)
