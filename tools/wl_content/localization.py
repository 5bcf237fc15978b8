"""The translation table "LocalizationData" and the pass that gives every fixed text of a scene its
label.

Every text a player reads is written once here, in English, French, Spanish, Italian and German
(the order of the game's `Languages`). Terms are kept the same on every screen: coins are
pièces / monedas / monete / Münzen, a level is niveau / nivel / livello / Level, nitro is Nitro,
the bikes are jet-skis / motos / moto / Jetskis, rewards are récompenses / recompensas / premi /
Belohnungen. French puts a no-break space (U+00A0) before ? ! : so the sign never starts a line.

The pass (`attach`) runs when a scene or template is written: each Text whose authored English text
matches a row gets a `LocalizedText` naming that row's key, and a scene with such labels gets a
`LocalizationManager` as its first object. Texts the game writes itself are left alone by one rule:
an authored text that is empty or holds no letter (numbers, "+100", "0 %", "<") is dynamic. A
fixed text without a row gets no label; the game's localization test then names the scene, the
object and the text, so the row is added here.
"""
import json
import os
import re
import sys

from . import controls_text

NB = "\u00a0"  # French no-break space before ? ! : and inside « »

LANGUAGES = ["English", "Français", "Español", "Italiano", "Deutsch"]  # each in its own language

# key, English, French, Spanish, Italian, German. None marks a translation that keeps the authored
# text on purpose (symbols that read the same everywhere); the row then lists it under "fallback".
ROWS = [
    # Start-up and main menu
    ("title.logo", "WAKELINE", "WAKELINE", "WAKELINE", "WAKELINE", "WAKELINE"),
    ("title.tagline", "ride the open water", "cap sur le grand large", "surca el mar abierto",
     "sfreccia in mare aperto", "ab aufs offene Wasser"),
    ("menu.play", "PLAY", "JOUER", "JUGAR", "GIOCA", "SPIELEN"),
    ("menu.coins", "Coins", "Pièces", "Monedas", "Monete", "Münzen"),
    ("menu.awards", "Awards", "Trophées", "Logros", "Trofei", "Erfolge"),
    ("menu.settings", "Settings", "Réglages", "Ajustes", "Opzioni", "Optionen"),
    ("menu.gift", "Free gift", "Cadeau", "Regalo", "Regalo", "Geschenk"),
    ("menu.rate", "Rate us", "Notez-nous", "Valóranos", "Valutaci", "Bewerten"),
    ("menu.more_games", "More games", "Plus de jeux", "Más juegos", "Altri giochi", "Mehr Spiele"),
    ("menu.quit", "Quit", "Quitter", "Salir", "Esci", "Beenden"),
    ("promo.header", "Also try", "Essayez aussi", "Prueba también", "Prova anche", "Probier auch"),
    ("promo.get", "Get it", "Installer", "Descargar", "Scarica", "Holen"),
    ("symbol.close", "X", None, None, None, None),
    ("quit.question", "Leave the game?", "Quitter le jeu" + NB + "?", "¿Salir del juego?", "Uscire dal gioco?",
     "Spiel verlassen?"),
    ("quit.stay", "Stay", "Rester", "Seguir", "Resta", "Bleiben"),
    # Privacy gate
    ("policy.title", "Before you ride", "Avant de partir", "Antes de empezar", "Prima di partire", "Bevor es losgeht"),
    ("policy.text",
     "Wakeline keeps your progress on this device. Please read and accept the privacy policy to collect daily "
     "rewards.",
     "Wakeline enregistre votre progression sur cet appareil. Veuillez lire et accepter la politique de "
     "confidentialité pour recevoir les récompenses quotidiennes.",
     "Wakeline guarda tu progreso en este dispositivo. Lee y acepta la política de privacidad para recibir las "
     "recompensas diarias.",
     "Wakeline salva i tuoi progressi su questo dispositivo. Leggi e accetta l'informativa sulla privacy per "
     "ricevere i premi giornalieri.",
     "Wakeline speichert deinen Fortschritt auf diesem Gerät. Bitte lies und akzeptiere die "
     "Datenschutzerklärung, um tägliche Belohnungen zu erhalten."),
    ("policy.read", "Read the privacy policy", "Lire la politique de confidentialité", "Leer la política de privacidad",
     "Leggi l'informativa sulla privacy", "Datenschutzerklärung lesen"),
    ("policy.accept", "Accept", "Accepter", "Aceptar", "Accetta", "Akzeptieren"),
    ("policy.decline", "Decline", "Refuser", "Rechazar", "Rifiuta", "Ablehnen"),
    ("policy.needed", "Wakeline needs the privacy policy accepted to play.",
     "Wakeline a besoin que la politique de confidentialité soit acceptée pour jouer.",
     "Wakeline necesita que aceptes la política de privacidad para jugar.",
     "Per giocare a Wakeline devi accettare l'informativa sulla privacy.",
     "Zum Spielen muss die Datenschutzerklärung von Wakeline akzeptiert sein."),
    # Shared buttons
    ("common.back", "Back", "Retour", "Atrás", "Indietro", "Zurück"),
    ("common.close", "Close", "Fermer", "Cerrar", "Chiudi", "Schließen"),
    ("common.ok", "OK", "OK", "Aceptar", "OK", "OK"),
    ("common.loading", "Loading...", "Chargement...", "Cargando...", "Caricamento...", "Laden..."),
    ("common.claim", "Claim", "Récupérer", "Recoger", "Riscuoti", "Abholen"),
    ("common.claimed", "Claimed", "Récupéré", "Recogido", "Riscosso", "Abgeholt"),
    ("common.taken", "Taken", "Récupéré", "Recogido", "Riscosso", "Abgeholt"),
    ("common.watch", "Watch", "Regarder", "Ver", "Guarda", "Ansehen"),
    # Modes and levels
    ("mode.title", "Choose a mode", "Choix du mode", "Elige un modo", "Scegli la modalità", "Wähle einen Modus"),
    ("mode.free_ride", "Free ride", "Balade libre", "Paseo libre", "Giro libero", "Freie Fahrt"),
    ("mode.checkpoints", "Checkpoints", "Points de contrôle", "Puntos de control", "Checkpoint", "Checkpoints"),
    ("mode.racing", "Racing", "Courses", "Carreras", "Gare", "Rennen"),
    ("mode.quick_levels", "Quick levels", "Niveaux rapides", "Niveles rápidos", "Livelli rapidi", "Level-Schnellwahl"),
    ("menu.garage", "Garage", "Garage", "Garaje", "Garage", "Garage"),
    ("levels.title", "Choose a level", "Choix du niveau", "Elige un nivel", "Scegli il livello", "Wähle ein Level"),
    ("levels.locked", "LOCKED", "BLOQUÉ", "BLOQUEADO", "BLOCCATO", "GESPERRT"),
    # Showroom
    ("showroom.speed", "Speed", "Vitesse", "Velocidad", "Velocità", "Tempo"),
    ("showroom.brake", "Brake", "Freinage", "Frenado", "Frenata", "Bremsen"),
    ("showroom.handling", "Handling", "Agilité", "Manejo", "Guida", "Handling"),
    ("showroom.ride", "RIDE", "EN ROUTE", "¡VAMOS!", "IN SELLA", "LOS GEHT'S"),
    ("showroom.more_coins", "+ Coins", "+ Pièces", "+ Monedas", "+ Monete", "+ Münzen"),
    ("showroom.no_cash", "Not enough coins for this bike", "Pas assez de pièces pour ce jet-ski",
     "Faltan monedas para esta moto", "Monete insufficienti per questa moto", "Nicht genug Münzen für diesen Jetski"),
    ("showroom.get_coins", "Get coins", "Obtenir des pièces", "Obtener monedas", "Ottieni monete", "Münzen holen"),
    # Awards
    ("ach.1.name", "Ten minutes", "Dix minutes", "Diez minutos", "Dieci minuti", "Zehn Minuten"),
    ("ach.1.desc", "Ride for ten minutes in races", "Roulez dix minutes en course", "Corre diez minutos en carreras",
     "Guida dieci minuti in gara", "Fahre zehn Minuten in Rennen"),
    ("ach.2.name", "New wheels", "Nouveau bolide", "Nuevo bólido", "Nuovo bolide", "Neuer Flitzer"),
    ("ach.2.desc", "Buy the fifth bike", "Achetez le cinquième jet-ski", "Compra la quinta moto",
     "Compra la quinta moto", "Kaufe den fünften Jetski"),
    ("ach.3.name", "Twenty minutes", "Vingt minutes", "Veinte minutos", "Venti minuti", "Zwanzig Minuten"),
    ("ach.3.desc", "Ride for twenty minutes in races", "Roulez vingt minutes en course",
     "Corre veinte minutos en carreras", "Guida venti minuti in gara", "Fahre zwanzig Minuten in Rennen"),
    ("ach.4.name", "Getting good", "Ça progresse", "Vas mejorando", "Stai migliorando", "Gut unterwegs"),
    ("ach.4.desc", "Open five levels of a mode", "Débloquez cinq niveaux d'un mode", "Desbloquea cinco niveles de un modo",
     "Sblocca cinque livelli di una modalità", "Schalte fünf Level eines Modus frei"),
    ("ach.5.name", "Big earner", "Gros gains", "Gran fortuna", "Gran guadagno", "Großverdiener"),
    ("ach.5.desc", "Earn 50000 coins in races", "Gagnez 50000 pièces en course", "Gana 50000 monedas en carreras",
     "Guadagna 50000 monete in gara", "Verdiene 50000 Münzen in Rennen"),
    ("ach.6.name", "Veteran", "Vétéran", "Veterano", "Veterano", "Veteran"),
    ("ach.6.desc", "Open fifteen levels of a mode", "Débloquez quinze niveaux d'un mode",
     "Desbloquea quince niveles de un modo", "Sblocca quindici livelli di una modalità",
     "Schalte fünfzehn Level eines Modus frei"),
    # Free gift, daily rewards, coin store
    ("gift.nitro", "1 Nitro", "1 Nitro", "1 Nitro", "1 Nitro", "1 Nitro"),
    ("daily.title", "Daily rewards", "Récompenses quotidiennes", "Recompensas diarias", "Premi giornalieri",
     "Tägliche Belohnungen"),
    ("daily.new_bike", "A new bike", "Un nouveau jet-ski", "Una moto nueva", "Una moto nuova", "Ein neuer Jetski"),
    ("daily.bikes", "Bikes 1 to 9", "Jet-skis 1 à 9", "Motos 1 a 9", "Moto da 1 a 9", "Jetskis 1 bis 9"),
    ("daily.all_levels", "50000 coins + all levels", "50000 pièces + tous les niveaux",
     "50000 monedas + todos los niveles", "50000 monete + tutti i livelli", "50000 Münzen + alle Level"),
    ("daily.later", "Later", "Plus tard", "Más tarde", "Più tardi", "Später"),
    ("store.title", "Free coins", "Pièces gratuites", "Monedas gratis", "Monete gratis", "Gratis-Münzen"),
    ("store.watch_one", "Watch a video", "Regardez une vidéo", "Mira un vídeo", "Guarda un video", "Ein Video ansehen"),
    # Settings
    ("settings.graphics", "Graphics", "Graphismes", "Gráficos", "Grafica", "Grafik"),
    ("settings.low", "Low", "Bas", "Baja", "Bassa", "Niedrig"),
    ("settings.medium", "Medium", "Moyen", "Media", "Media", "Mittel"),
    ("settings.high", "High", "Élevé", "Alta", "Alta", "Hoch"),
    ("settings.tick", "ON", "OUI", "SÍ", "SÌ", "AN"),
    ("settings.controls", "Controls", "Commandes", "Controles", "Comandi", "Steuerung"),
    ("settings.buttons", "Buttons", "Boutons", "Botones", "Pulsanti", "Tasten"),
    ("settings.tilt", "Tilt", "Inclinaison", "Inclinación", "Inclinazione", "Neigen"),
    ("settings.wheel", "Wheel", "Volant", "Volante", "Volante", "Lenkrad"),
    ("settings.sound", "Sound", "Son", "Sonido", "Audio", "Ton"),
    ("settings.music", "Music", "Musique", "Música", "Musica", "Musik"),
    ("settings.effects", "Effects", "Effets", "Efectos", "Effetti", "Effekte"),
    ("settings.ghosts", "Ghosts", "Fantômes", "Fantasmas", "Fantasmi", "Geister"),
    ("settings.on", "On", "Oui", "Sí", "Sì", "An"),
    ("settings.off", "Off", "Non", "No", "No", "Aus"),
    ("settings.window", "Window", "Fenêtre", "Ventana", "Finestra", "Fenster"),
    ("settings.full_screen", "Full screen", "Plein écran", "Pantalla completa", "Schermo intero", "Vollbild"),
    ("settings.vsync", "V-sync", "V-sync", "V-sync", "V-sync", "V-Sync"),
    ("settings.language", "Language", "Langue", "Idioma", "Lingua", "Sprache"),
    # The race screen
    ("symbol.pause", "II", None, None, None, None),
    ("race.throttle", "GO", "GAZ", "GAS", "GAS", "GAS"),
    ("race.brake", "BRK", "FREIN", "FRENO", "FRENO", "BREMSE"),
    ("race.handbrake", "HB", "FREIN À MAIN", "FRENO DE MANO", "FRENO A MANO", "HAND-\nBREMSE"),
    ("race.nitro", "NOS", "NITRO", "NITRO", "NITRO", "NITRO"),
    ("race.tilt", "Tilt to steer", "Inclinez pour tourner", "Inclina para girar", "Inclina per sterzare",
     "Neigen zum Lenken"),
    ("ad.tag", "Ad", "Pub", "Anuncio", "Annuncio", "Anzeige"),
    ("race.nitro_label", "Nitro", "Nitro", "Nitro", "Nitro", "Nitro"),
    ("race.reset", "Reset", "Replacer", "Recolocar", "Rialza", "Aufrichten"),
    ("race.all_checkpoints", "Capture all checkpoints first!",
     "Passez d'abord tous les points de contrôle" + NB + "!", "¡Primero pasa todos los puntos de control!",
     "Prima passa tutti i checkpoint!", "Fahr zuerst alle Checkpoints ab!"),
    ("race.missed_gate", "Missed a gate! Follow the arrow back", "Point de contrôle manqué" + NB + "! Suivez la flèche",
     "¡Punto de control perdido! Sigue la flecha", "Checkpoint mancato! Segui la freccia",
     "Checkpoint verpasst! Folge dem Pfeil zurück"),
    ("race.finish", "Finish", "Arrivée", "Meta", "Traguardo", "Ziel"),
    ("race.paused", "Paused", "Pause", "Pausa", "Pausa", "Pause"),
    ("race.resume", "Resume", "Reprendre", "Continuar", "Riprendi", "Fortsetzen"),
    ("race.restart", "Restart", "Recommencer", "Reiniciar", "Ricomincia", "Neustart"),
    ("race.home", "Home", "Menu", "Menú", "Menu", "Menü"),
    ("race.time_up", "Time is up!", "Temps écoulé" + NB + "!", "¡Se acabó el tiempo!", "Tempo scaduto!",
     "Zeit abgelaufen!"),
    ("race.more_time", "Watch a video for 60 more seconds?", "Regarder une vidéo pour 60 secondes de plus" + NB + "?",
     "¿Ver un vídeo para tener 60 segundos más?", "Guardare un video per altri 60 secondi?",
     "60 Sekunden mehr für ein Video?"),
    ("race.watch_video", "Watch video", "Voir la vidéo", "Ver vídeo", "Guarda video", "Video ansehen"),
    ("race.no_thanks", "No thanks", "Non merci", "No, gracias", "No, grazie", "Nein, danke"),
    ("result.complete", "Level complete", "Niveau terminé", "¡Nivel superado!", "Livello completato",
     "Level geschafft"),
    ("result.earned", "Coins earned", "Pièces gagnées", "Monedas ganadas", "Monete guadagnate", "Verdiente Münzen"),
    ("result.reward", "Level reward", "Récompense du niveau", "Recompensa del nivel", "Premio del livello",
     "Level-Belohnung"),
    ("result.total", "Total", "Total", "Total", "Totale", "Gesamt"),
    ("result.double", "Double reward (video)", "Double récompense (vidéo)", "Doble recompensa (vídeo)",
     "Premio doppio (video)", "Doppelte Belohnung (Video)"),
    ("result.next", "Next", "Suivant", "Siguiente", "Avanti", "Weiter"),
    ("result.new_best", "New best", "Nouveau record", "¡Nuevo récord!", "Nuovo record", "Neue Bestzeit"),
    ("result.failed", "Level failed", "Niveau échoué", "Nivel fallido", "Livello fallito", "Level nicht geschafft"),
    ("result.opponent_first", "An opponent finished first", "Un rival est arrivé premier", "Un rival llegó primero",
     "Un rivale è arrivato primo", "Ein Gegner war zuerst im Ziel"),
    # Rival difficulty and drive assists (tools/wl_content/assists_ui.py)
    ("assists.title", "Difficulty and assists", "Difficulté et aides", "Dificultad y ayudas", "Difficoltà e aiuti",
     "Schwierigkeit und Hilfen"),
    ("assists.open", "Assists", "Aides", "Ayudas", "Aiuti", "Hilfen"),
    ("assists.rivals", "Rivals", "Rivaux", "Rivales", "Rivali", "Gegner"),
    ("assists.no_catch_up", "Rivals keep a fixed pace all race: no catch-up",
     "Les rivaux gardent une allure fixe" + NB + ": aucun rattrapage", "Los rivales no cambian de ritmo: sin compensación",
     "I rivali tengono un ritmo fisso: nessun recupero", "Die Gegner fahren ein festes Tempo: keine Aufholhilfe"),
    # The race screen's and result panels' difficulty as authored: the default writes no text
    ("assists.rivals_normal", "Rivals: Normal", "Rivaux" + NB + ": Normal", "Rivales: Normal", "Rivali: Normale",
     "Gegner: Normal"),
    ("assists.best_mark", "(assisted)", "(assisté)", "(con ayudas)", "(con aiuti)", "(mit Hilfen)"),
    ("assists.difficulty.relaxed", "Relaxed", "Détente", "Relajado", "Rilassato", "Entspannt"),
    ("assists.difficulty.easy", "Easy", "Facile", "Fácil", "Facile", "Leicht"),
    ("assists.difficulty.normal", "Normal", "Normal", "Normal", "Normale", "Normal"),
    ("assists.difficulty.hard", "Hard", "Difficile", "Difícil", "Difficile", "Schwer"),
    ("assists.difficulty.expert", "Expert", "Expert", "Experto", "Esperto", "Experte"),
    ("assists.auto_throttle", "Auto-throttle", "Accélération auto", "Acelerador automático", "Gas automatico",
     "Autogas"),
    ("assists.steering", "Steering assist", "Aide à la direction", "Ayuda de dirección", "Aiuto sterzo", "Lenkhilfe"),
    ("assists.speed", "Game speed", "Vitesse du jeu", "Velocidad del juego", "Velocità di gioco", "Spieltempo"),
    ("assists.one_button", "One-button play", "Jeu à un bouton", "Jugar con un botón", "Gioco a un tasto",
     "Ein-Tasten-Modus"),
    ("assists.one_button_note", "Steering assist 100 % and auto-throttle on: only nitro is yours (N)",
     "Aide à la direction 100 % et accélération auto" + NB + ": seul le nitro est à vous (N)",
     "Ayuda de dirección al 100 % y acelerador automático: solo el nitro es tuyo (N)",
     "Aiuto sterzo al 100 % e gas automatico: a te resta solo il nitro (N)",
     "Lenkhilfe 100 % und Autogas an: nur das Nitro bleibt dir (N)"),
    # The replay theatre and photo mode.
    ("replay.replay", "Replay", "Revoir", "Repetición", "Replay", "Wiederholung"),
    ("replay.photo", "Photo", "Photo", "Foto", "Foto", "Foto"),
    ("photo.save", "Save picture", "Enregistrer", "Guardar foto", "Salva foto", "Bild speichern"),
    ("photo.look", "Look", "Style", "Estilo", "Stile", "Stil"),
    ("photo.hint", "WASD move, R/F up and down, IJKL turn, Z/X zoom, G look, P save",
     "WASD déplacer, R/F monter et descendre, IJKL tourner, Z/X zoom, G style, P enregistrer",
     "WASD mover, R/F subir y bajar, IJKL girar, Z/X zoom, G estilo, P guardar",
     "WASD muovi, R/F su e giù, IJKL ruota, Z/X zoom, G stile, P salva",
     "WASD bewegen, R/F hoch und runter, IJKL drehen, Z/X Zoom, G Stil, P speichern"),
]

ROWS += controls_text.ROWS  # the Controls screen


def _house_ads(ads):
    """The house ads' rows "ads.house.<i>.headline/body/action"; a headline given as a key is that row's."""
    texts = {r[0]: r[1:] for r in ROWS + COMPOSED}
    out = []
    for i, (headline, body, action) in enumerate(ads):
        if isinstance(headline, str):
            headline = texts[headline]
        for part, values in (("headline", headline), ("body", body), ("action", action)):
            out.append(("ads.house.%d.%s" % (i, part),) + tuple(values))
    return out


# Pieces the game composes at run time (keys in LocalizationKeys.h; the rewards package's and the ad
# service's own keys are in their files). {n} is a number, {t} a time, {p} a standing ("1st"), {r}
# the standing's number, {h} and {a} an ad's headline and action. They are never matched to a
# scene's authored text, so their English may repeat a label's ("Checkpoints").
COMPOSED = [
    ("showroom.buy", "Buy: ", "Acheter" + NB + ": ", "Comprar: ", "Compra: ", "Kaufen: "),
    ("race.you", "You", "Vous", "Tú", "Tu", "Du"),
    ("race.go", "Go", "Partez" + NB + "!", "¡Ya!", "Via!", "Los!"),
    ("rewards.daily_ready", "Day {n} reward is ready", "La récompense du jour {n} est prête",
     "La recompensa del día {n} está lista", "Il premio del giorno {n} è pronto", "Die Belohnung für Tag {n} ist bereit"),
    ("rewards.come_back", "Come back tomorrow for the next reward", "Revenez demain pour la prochaine récompense",
     "Vuelve mañana para la siguiente recompensa", "Torna domani per il prossimo premio",
     "Komm morgen wieder, dann gibt es die nächste Belohnung"),
    ("rewards.gift_ready", "Gift ready", "Cadeau prêt", "Regalo listo", "Regalo pronto", "Geschenk bereit"),
    ("rewards.next_gift", "Next gift in {t}", "Prochain cadeau dans {t}", "Próximo regalo en {t}",
     "Prossimo regalo tra {t}", "Nächstes Geschenk in {t}"),
    ("ads.no_video", "Video ad not available at this time", "Aucune vidéo disponible pour le moment",
     "No hay ningún vídeo disponible ahora", "Nessun video disponibile al momento", "Gerade ist kein Video verfügbar"),
    ("format.decimal", ".", ",", ",", ",", ","),  # the sign in "12.3 s"
    # The race screen and the result panels
    ("race.caption.checkpoints", "Checkpoints", "Contrôles", "Controles", "Checkpoint", "Checkpoints"),
    ("race.caption.place", "Place", "Position", "Posición", "Posizione", "Platz"),
    ("result.place_of", "{p} of {n}", "{p} sur {n}", "{p} de {n}", "{p} su {n}", "Platz {r} von {n}"),
    ("result.time", "Time {t} s", "Temps {t} s", "Tiempo {t} s", "Tempo {t} s", "Zeit {t} s"),
    ("result.best", "Best {t} s", "Record {t} s", "Récord {t} s", "Record {t} s", "Bestzeit {t} s"),
    ("result.no_best", "No best time yet", "Pas encore de record", "Aún no hay récord", "Ancora nessun record",
     "Noch keine Bestzeit"),
    ("levels.checkpoint_title", "Checkpoint levels", "Points de contrôle", "Puntos de control", "Livelli a checkpoint",
     "Checkpoint-Level"),
    ("levels.racing_title", "Racing levels", "Niveaux de course", "Niveles de carreras", "Livelli di gara",
     "Renn-Level"),
    # Notices after a video ad. The code's fallbacks (and the log) keep the ad front door's own
    # wording; what the player reads comes from here, spelt correctly.
    ("ads.reward_added", "Reward added!", "Récompense ajoutée" + NB + "!", "¡Recompensa añadida!",
     "Premio aggiunto!", "Belohnung erhalten!"),
    ("ads.load_failed", "The ad failed to load", "La vidéo n'a pas pu être chargée", "No se ha podido cargar el vídeo",
     "Impossibile caricare il video", "Das Video konnte nicht geladen werden"),
    ("ads.try_again", "try again to get reward", "Réessayez pour obtenir la récompense",
     "Vuelve a intentarlo para conseguir la recompensa", "Riprova per ottenere il premio",
     "Versuch es noch einmal, um die Belohnung zu bekommen"),
    # The replay theatre's camera label and photo mode's notice.
    ("replay.director", "Director: {s}", "Réalisateur" + NB + ": {s}", "Director: {s}", "Regista: {s}", "Regie: {s}"),
    ("replay.follow_you", "You: {s}", "Vous" + NB + ": {s}", "Tú: {s}", "Tu: {s}", "Du: {s}"),
    ("replay.follow_rival", "Rival {n}: {s}", "Rival {n}" + NB + ": {s}", "Rival {n}: {s}", "Rivale {n}: {s}",
     "Gegner {n}: {s}"),
    ("replay.free_camera", "Free camera", "Caméra libre", "Cámara libre", "Camera libera", "Freie Kamera"),
    ("replay.shot.flyby", "Fly-by", "Survol", "Sobrevuelo", "Sorvolo", "Überflug"),
    ("replay.shot.chase", "Chase", "Poursuite", "Persecución", "Inseguimento", "Verfolgung"),
    ("replay.shot.trackside", "Trackside", "Bord de piste", "Junto al circuito", "A bordo pista", "Streckenrand"),
    ("replay.shot.landing", "Landing", "Réception", "Aterrizaje", "Atterraggio", "Landung"),
    ("photo.saved", "Saved to {f}", "Enregistrée dans {f}", "Guardada en {f}", "Salvata in {f}", "Gespeichert unter {f}"),
    ("photo.no_folder", "No pictures folder", "Aucun dossier d'images", "No hay carpeta de imágenes",
     "Nessuna cartella di immagini", "Kein Bilderordner"),
    # The ad service's house ads: full-screen cards, the banner, the native panel
    ("ads.skip", "Skip", "Passer", "Saltar", "Salta", "Überspringen"),
    ("ads.seconds_left", "{n} s left", "Encore {n} s", "Quedan {n} s", "Ancora {n} s", "Noch {n} s"),
    ("ads.banner", "{h}: {a}", "{h}" + NB + ": {a}", "{h}: {a}", "{h}: {a}", "{h}: {a}"),
    # Rival difficulty and drive assists: src/game/race/Assists.cpp and the result panels
    ("assists.rivals_n", "Rivals: {n}", "Rivaux" + NB + ": {n}", "Rivales: {n}", "Rivali: {n}", "Gegner: {n}"),
    ("assists.on_n", "Assists: {n}", "Aides" + NB + ": {n}", "Ayudas: {n}", "Aiuti: {n}", "Hilfen: {n}"),
    ("assists.steering_n", "Steering assist {n} %", "Aide à la direction {n} %", "Ayuda de dirección {n} %",
     "Aiuto sterzo {n} %", "Lenkhilfe {n} %"),
    ("assists.speed_n", "Game speed {n} %", "Vitesse du jeu {n} %", "Velocidad del juego {n} %",
     "Velocità di gioco {n} %", "Spieltempo {n} %"),
]
COMPOSED += controls_text.COMPOSED
from .medals import TEXTS as _COACH_TEXTS, SCENE_TEXTS as _COACH_SCENE_TEXTS  # noqa: E402
COMPOSED += _COACH_TEXTS
ROWS += _COACH_SCENE_TEXTS
# The house ads' cards: headline, body, action. Three show a mode and take its title as the headline.
COMPOSED += _house_ads([
    ("mode.free_ride",
     ("100 seconds on open water. Pick up every coin you can.",
      "100 secondes en pleine mer. Ramassez un maximum de pièces.",
      "100 segundos en mar abierto. Recoge todas las monedas que puedas.",
      "100 secondi in mare aperto. Raccogli più monete che puoi.",
      "100 Sekunden auf offenem Wasser. Sammle so viele Münzen wie möglich."),
     ("Ride now", "En route", "¡Vamos!", "In sella", "Los geht's")),
    ("levels.checkpoint_title",
     ("Twenty courses against the clock. Take every gate in order.",
      "Vingt parcours contre la montre. Passez chaque porte dans l'ordre.",
      "Veinte recorridos contrarreloj. Pasa todas las puertas en orden.",
      "Venti percorsi contro il tempo. Passa ogni porta in ordine.",
      "Zwanzig Strecken gegen die Uhr. Nimm jedes Tor der Reihe nach."),
     ("Play", "Jouer", "Jugar", "Gioca", "Spielen")),
    ("levels.racing_title",
     ("Twenty races against two riders. Cross the line first.",
      "Vingt courses contre deux pilotes. Franchissez la ligne en premier.",
      "Veinte carreras contra dos pilotos. Cruza la meta el primero.",
      "Venti gare contro due piloti. Taglia il traguardo per primo.",
      "Zwanzig Rennen gegen zwei Fahrer. Sei als Erster im Ziel."),
     ("Race", "Courir", "¡A correr!", "Gareggia", "Starten")),
    (("New bikes in the showroom", "Nouveaux jet-skis au garage", "Motos nuevas en el garaje",
      "Nuove moto in garage", "Neue Jetskis in der Garage"),
     ("Faster bikes wait for you. Earn coins and ride one home.",
      "Des jet-skis plus rapides vous attendent. Gagnez des pièces et offrez-vous-en un.",
      "Te esperan motos más rápidas. Gana monedas y llévate una.",
      "Ti aspettano moto più veloci. Guadagna monete e portane a casa una.",
      "Schnellere Jetskis warten auf dich. Verdiene Münzen und hol dir einen."),
     ("Open", "Voir", "Ver", "Scopri", "Ansehen")),
])

# Ghost codes: the level screen's and the complete panel's buttons, their one-line notices ({n} a
# level's number, {w} why a code does not read: one of the codes.why rows) and the label over a
# friend's ghost.
ROWS += [
    ("codes.share", "Share", "Partager", "Compartir", "Condividi", "Teilen"),
    ("codes.race", "Race a code", "Défier un code", "Retar un código", "Sfida un codice", "Code fahren"),
]
COMPOSED += [
    ("codes.copied", "Level {n}: code copied, paste it to a friend", "Niveau {n}" + NB + ": code copié, collez-le à un ami",
     "Nivel {n}: código copiado, pégalo a un amigo", "Livello {n}: codice copiato, incollalo a un amico",
     "Level {n}: Code kopiert, füge ihn bei Freunden ein"),
    ("codes.no_run", "Level {n}: no best run to share yet", "Niveau {n}" + NB + ": pas encore de record à partager",
     "Nivel {n}: aún no hay récord que compartir", "Livello {n}: ancora nessun record da condividere",
     "Level {n}: noch keine Bestzeit zum Teilen"),
    ("codes.copy_failed", "The code could not be copied", "Le code n'a pas pu être copié",
     "No se ha podido copiar el código", "Impossibile copiare il codice", "Der Code konnte nicht kopiert werden"),
    ("codes.refused", "This code does not read: {w}", "Ce code est illisible" + NB + ": {w}",
     "Este código no se puede leer: {w}", "Questo codice non è leggibile: {w}", "Dieser Code ist unlesbar: {w}"),
    ("codes.for_racing", "This code is for racing level {n}", "Ce code est pour le niveau de course {n}",
     "Este código es del nivel de carreras {n}", "Questo codice è per il livello di gara {n}",
     "Dieser Code gehört zu Renn-Level {n}"),
    ("codes.for_checkpoints", "This code is for checkpoint level {n}", "Ce code est pour le niveau à contrôles {n}",
     "Este código es del nivel de control {n}", "Questo codice è per il livello a checkpoint {n}",
     "Dieser Code gehört zu Checkpoint-Level {n}"),
    ("codes.locked", "Level {n} is not open yet", "Le niveau {n} n'est pas encore ouvert",
     "El nivel {n} aún no está abierto", "Il livello {n} non è ancora aperto", "Level {n} ist noch nicht offen"),
    ("codes.racing", "Level {n}: racing your friend's ghost", "Niveau {n}" + NB + ": course contre le fantôme d'un ami",
     "Nivel {n}: carrera contra el fantasma de un amigo", "Livello {n}: gara contro il fantasma di un amico",
     "Level {n}: Rennen gegen den Geist eines Freundes"),
    ("ghost.friend", "Friend", "Ami", "Amigo", "Amico", "Freund"),
    # Why a code does not read ({n} and {m}: numbers), after "This code does not read:".
    ("codes.why.too_long", "too long for a ghost code", "trop long pour un code de fantôme",
     "demasiado largo para un código de fantasma", "troppo lungo per un codice fantasma", "zu lang für einen Geistercode"),
    ("codes.why.not_text", "not a ghost code: it holds characters that are not plain text",
     "il contient des caractères qui ne sont pas du texte", "tiene caracteres que no son texto",
     "contiene caratteri che non sono testo", "er enthält Zeichen, die kein Text sind"),
    ("codes.why.empty", "nothing to read: copy a ghost code first", "rien à lire, copiez d'abord un code",
     "nada que leer, copia antes un código", "niente da leggere, copia prima un codice",
     "nichts zu lesen, kopiere zuerst einen Code"),
    ("codes.why.not_a_code", "not a ghost code", "ce n'est pas un code de fantôme", "no es un código de fantasma",
     "non è un codice fantasma", "kein Geistercode"),
    ("codes.why.format", "a code of format {n}; this game reads format {m}",
     "code au format {n}, ce jeu lit le format {m}", "código de formato {n}, este juego lee el formato {m}",
     "codice di formato {n}, questo gioco legge il formato {m}", "Code im Format {n}, dieses Spiel liest Format {m}"),
    ("codes.why.missing", "cut short: part of the code is missing", "coupé, une partie du code manque",
     "cortado, falta parte del código", "troncato, manca parte del codice", "abgeschnitten, ein Teil des Codes fehlt"),
    ("codes.why.no_level", "names no level of this game", "ne nomme aucun niveau de ce jeu",
     "no nombra ningún nivel de este juego", "non indica alcun livello di questo gioco", "nennt kein Level dieses Spiels"),
    ("codes.why.level", "names level {n}, which this game has not", "nomme le niveau {n}, absent de ce jeu",
     "nombra el nivel {n}, que este juego no tiene", "indica il livello {n}, che questo gioco non ha",
     "nennt Level {n}, das es in diesem Spiel nicht gibt"),
    ("codes.why.time_text", "the time is not a number of seconds", "le temps n'est pas un nombre de secondes",
     "el tiempo no es un número de segundos", "il tempo non è un numero di secondi",
     "die Zeit ist keine Zahl von Sekunden"),
    ("codes.why.time_range", "the time is out of range", "le temps est hors limites", "el tiempo está fuera de rango",
     "il tempo è fuori intervallo", "die Zeit liegt außerhalb des Bereichs"),
    ("codes.why.bad_data", "not a ghost code: the data holds characters it cannot",
     "les données contiennent des caractères invalides", "los datos tienen caracteres no válidos",
     "i dati contengono caratteri non validi", "die Daten enthalten ungültige Zeichen"),
    ("codes.why.checksum", "cut short or changed: its checksum does not match",
     "coupé ou modifié, la somme de contrôle ne correspond pas", "cortado o cambiado, la suma de control no coincide",
     "troncato o modificato, il checksum non corrisponde", "abgeschnitten oder geändert, die Prüfsumme stimmt nicht"),
    ("codes.why.record", "made by a game whose runs are of version {n}; this one reads version {m}",
     "courses en version {n}, ce jeu lit la version {m}", "carreras de la versión {n}, este juego lee la versión {m}",
     "corse della versione {n}, questo gioco legge la versione {m}", "Fahrten der Version {n}, dieses Spiel liest Version {m}"),
    ("codes.why.splits", "too many splits for a best run", "trop de temps intermédiaires pour un record",
     "demasiados parciales para un récord", "troppi intermedi per un record", "zu viele Zwischenzeiten für eine Bestzeit"),
    ("codes.why.split", "a split is out of range", "un temps intermédiaire est hors limites",
     "un parcial está fuera de rango", "un intermedio è fuori intervallo", "eine Zwischenzeit liegt außerhalb des Bereichs"),
    ("codes.why.poses", "more poses than its time can hold", "plus de positions que son temps n'en permet",
     "más posiciones de las que permite su tiempo", "più posizioni di quante ne permetta il suo tempo",
     "mehr Positionen, als ihre Zeit erlaubt"),
    ("codes.why.number", "a number too large", "un nombre trop grand", "un número demasiado grande",
     "un numero troppo grande", "eine zu große Zahl"),
    ("codes.why.position", "a position out of range", "une position hors limites", "una posición fuera de rango",
     "una posizione fuori intervallo", "eine Position außerhalb des Bereichs"),
    ("codes.why.heading", "a heading out of range", "un cap hors limites", "un rumbo fuera de rango",
     "una direzione fuori intervallo", "eine Richtung außerhalb des Bereichs"),
    ("codes.why.lean", "a lean out of range", "une inclinaison hors limites", "una inclinación fuera de rango",
     "un'inclinazione fuori intervallo", "eine Neigung außerhalb des Bereichs"),
    ("codes.why.cut", "cut short", "coupé", "cortado", "troncato", "abgeschnitten"),
    ("codes.why.trailing", "trailing data after the run", "des données en trop après la course",
     "datos de más tras la carrera", "dati in più dopo la corsa", "überzählige Daten nach der Fahrt"),
]

# Seeing: the settings screen's text size and palette buttons.
COMPOSED += [
    ("settings.text_size", "Text {n} %", "Texte {n} %", "Texto {n} %", "Testo {n} %", "Text {n} %"),
    ("settings.palette.0", "Usual colours", "Couleurs usuelles", "Colores usuales", "Colori usuali", "Übliche Farben"),
    ("settings.palette.1", "Colour-blind safe", "Pour daltoniens", "Para daltónicos", "Per daltonici",
     "Farbenblind-sicher"),
]

# Rows made from a number: key prefix, English, French, Spanish, Italian, German ({n} is the number),
# and the numbers the scenes show.
NUMBERED = [
    ("level", "Level {n}", "Niveau {n}", "Nivel {n}", "Livello {n}", "Level {n}", range(1, 21)),
    ("day", "Day {n}", "Jour {n}", "Día {n}", "Giorno {n}", "Tag {n}", range(1, 8)),
    ("coins", "{n} coins", "{n} pièces", "{n} monedas", "{n} monete", "{n} Münzen",
     (100, 500, 2500, 5000, 10000, 25000, 50000)),
    ("gift.coins", "{n} Coins", "{n} pièces", "{n} monedas", "{n} monete", "{n} Münzen", (250, 1000)),
    ("store.watch", "Watch {n} videos", "Regardez {n} vidéos", "Mira {n} vídeos", "Guarda {n} video",
     "{n} Videos ansehen", (5, 10)),
]


# The standings over each racer ("1st" ...), which the game composes from its own suffixes in English.
PLACES = [(n, "%d%s" % (n, {1: "st", 2: "nd", 3: "rd"}.get(n, "th")), "%d%s" % (n, "er" if n == 1 else "e"),
           "%d.º" % n, "%dº" % n, "%d." % n) for n in range(1, 9)]


def rows(composed=True):
    """Every row as (key, [five texts or None]); without the composed pieces for matching scene texts."""
    out = [(r[0], list(r[1:])) for r in ROWS]
    out += [("race.place.%d" % p[0], list(p[1:])) for p in PLACES]
    for prefix, *texts, numbers in NUMBERED:
        for n in numbers:
            out.append(("%s.%d" % (prefix, n), [t.format(n=n) for t in texts]))
    if composed:
        out += [(r[0], list(r[1:])) for r in COMPOSED]
    return out


def _by_english():
    table = {}
    for key, values in rows(composed=False):
        if values[0] in table:
            raise SystemExit("localization: \"%s\" is the English text of both %s and %s" % (values[0], table[values[0]], key))
        table[values[0]] = key
    return table


_KEYS = None
_missing = []


def key_for(text):
    global _KEYS
    if _KEYS is None:
        _KEYS = _by_english()
    return _KEYS.get(text)


def is_dynamic(text):
    """Empty, or without a letter: the game writes it (counters, timers, prices set at run time)."""
    return not re.search(r"[^\W\d_]", text or "")


def _attach(o, path, where):
    name = o.get("name", "")
    here = path + "/" + name if path else name
    comps = o.get("components", [])
    for c in comps:
        if c.get("type") != "Text":
            continue
        text = c.get("fields", {}).get("text", "")
        if is_dynamic(text) or any(x.get("type") == "LocalizedText" for x in comps):
            continue
        key = key_for(text)
        if key is None:
            _missing.append("%s: %s: \"%s\"" % (where, here, text))
            continue
        comps.append({"type": "LocalizedText", "fields": {"key": key}})
        break
    for ch in o.get("children", []):
        _attach(ch, here, where)
    return o


# The ad test scenes are a developer's tools, reached only with --scene: they stay in English.
ENGLISH_ONLY_SCENES = {"AdsTest", "GamePlay"}


def attach_scene(name, objects):
    """Labels every fixed text of the scene; puts a manager first when there are labels."""
    if name in ENGLISH_ONLY_SCENES:
        return objects
    found = []

    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "LocalizedText":
                found.append(c)
        for ch in o.get("children", []):
            walk(ch)
    for o in objects:
        _attach(o, "", "scene " + name)
        walk(o)
    if found and not any(c.get("type") == "LocalizationManager" for o in objects for c in o.get("components", [])):
        fields = {}
        if any(_has_id(o, "languageDropdown") for o in objects):
            fields["dropdown"] = {"ref": "languageDropdown"}
        manager = {"name": "LocalizationManager", "id": "localization", "components": [{"type": "LocalizationManager"}]}
        if fields:
            manager["components"][0]["fields"] = fields
        objects.insert(0, manager)
    return objects


def attach_template(rel, root):
    return _attach(root, "", "template " + rel)


def _has_id(o, id):
    return o.get("id") == id or any(_has_id(ch, id) for ch in o.get("children", []))


def report_missing():
    """Tells the generator's user which fixed texts have no row (the test fails on them too)."""
    for m in _missing:
        print("localization: no row for %s" % m, file=sys.stderr)
    del _missing[:]


def write_table(out):
    items = []
    for key, values in rows():
        item = {"key": key, "values": [v if v is not None else "" for v in values]}
        keep = [i for i, v in enumerate(values) if v is None]
        if keep:
            item["fallback"] = keep  # these languages keep the authored text on purpose
        items.append(item)
    path = os.path.join(out, "data", "LocalizationData.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps({"languages": LANGUAGES, "localizationItems": items}, indent=1, ensure_ascii=False) + "\n")
