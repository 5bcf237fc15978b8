"""The Controls screen's texts in the five languages (English, French, Spanish, Italian, German), kept
apart so the screen's words stay together; localization.py adds them to its table. The actions'
keys are the ones the screen's component asks for when it names an action in a message."""

# Labels the screen shows as authored (matched to the scene's texts).
ROWS = [
    ("controls.action.throttle", "Throttle", "Accélérer", "Acelerar", "Accelera", "Gas geben"),
    ("controls.action.brake", "Brake / reverse", "Freiner / reculer", "Frenar / atrás", "Frena / retro",
     "Bremse / zurück"),
    ("controls.action.steer_left", "Steer left", "À gauche", "A la izquierda", "A sinistra", "Links"),
    ("controls.action.steer_right", "Steer right", "À droite", "A la derecha", "A destra", "Rechts"),
    ("controls.action.handbrake", "Handbrake", "Frein à main", "Freno de mano", "Freno a mano", "Handbremse"),
    ("controls.action.pause", "Pause", "Pause", "Pausa", "Pausa", "Pause"),
    ("controls.action.camera", "Camera", "Caméra", "Cámara", "Telecamera", "Kamera"),
    ("controls.key1", "Key 1", "Touche 1", "Tecla 1", "Tasto 1", "Taste 1"),
    ("controls.key2", "Key 2", "Touche 2", "Tecla 2", "Tasto 2", "Taste 2"),
    ("controls.pad", "Pad", "Manette", "Mando", "Pad", "Pad"),
    ("controls.keyboard_steering", "Keyboard steering", "Direction clavier", "Giro con teclado", "Sterzo tastiera",
     "Lenkung Tastatur"),
    ("controls.pad_steering", "Pad steering", "Direction manette", "Giro con mando", "Sterzo pad", "Lenkung Pad"),
    ("controls.dead_zone", "Stick dead zone", "Zone morte du stick", "Zona muerta", "Zona morta stick",
     "Stick-Totzone"),
    ("controls.rumble", "Rumble", "Vibrations", "Vibración", "Vibrazione", "Vibration"),
    ("controls.rumble_strength", "Rumble strength", "Force des vibrations", "Fuerza de vibración",
     "Intensità vibrazione", "Vibrationsstärke"),
    ("controls.toggle_nitro", "Toggle nitro", "Nitro par appui", "Nitro al pulsar", "Nitro a tocco",
     "Nitro umschalten"),
    ("controls.toggle_handbrake", "Toggle handbrake", "Frein à main par appui", "Freno de mano al pulsar",
     "Freno a mano a tocco", "Handbremse umschalten"),
    ("controls.reduce_motion", "Reduce motion", "Réduire les mouvements", "Reducir movimiento", "Riduci movimento",
     "Weniger Bewegung"),
    ("controls.defaults", "Reset to defaults", "Par défaut", "Restablecer", "Ripristina", "Zurücksetzen"),
    ("controls.open", "Key bindings", "Touches", "Asignar teclas", "Assegna tasti", "Belegung"),
]

# Messages the screen composes: {a} an action's name, {k} a key's or pad input's name.
COMPOSED = [
    ("controls.press_key", "Press a key for {a} (a click cancels)",
     "Appuyez sur une touche pour {a} (un clic annule)", "Pulsa una tecla para {a} (un clic cancela)",
     "Premi un tasto per {a} (un clic annulla)", "Drück eine Taste für {a} (ein Klick bricht ab)"),
    ("controls.press_pad", "Press a pad button or push a stick for {a} (Escape cancels)",
     "Appuyez sur un bouton ou poussez un stick pour {a} (Échap annule)",
     "Pulsa un botón o mueve un stick para {a} (Esc cancela)",
     "Premi un pulsante o muovi uno stick per {a} (Esc annulla)",
     "Drück eine Pad-Taste oder einen Stick für {a} (Esc bricht ab)"),
    ("controls.taken", "{k} is already used by {a}", "{k} est déjà utilisé pour {a}", "{k} ya se usa para {a}",
     "{k} è già usato per {a}", "{k} ist schon für {a} belegt"),
    ("controls.reserved", "{k} is kept for the game itself", "{k} est réservé au jeu", "{k} está reservada al juego",
     "{k} è riservato al gioco", "{k} ist für das Spiel reserviert"),
    # Keys the screen names by their word ("controls.key." + the key's name in Bindings::KeyLabel).
    ("controls.key.Up", "Up", "Haut", "Arriba", "Su", "Hoch"),
    ("controls.key.Down", "Down", "Bas", "Abajo", "Giù", "Runter"),
    ("controls.key.Left", "Left", "Gauche", "Izquierda", "Sinistra", "Links"),
    ("controls.key.Right", "Right", "Droite", "Derecha", "Destra", "Rechts"),
    ("controls.key.Space", "Space", "Espace", "Espacio", "Spazio", "Leertaste"),
    ("controls.key.Return", "Return", "Entrée", "Intro", "Invio", "Eingabe"),
    ("controls.key.Escape", "Escape", "Échap", "Esc", "Esc", "Esc"),
    ("controls.key.Backspace", "Backspace", "Retour arrière", "Retroceso", "Backspace", "Rücktaste"),
    ("controls.restored", "Defaults restored", "Réglages par défaut rétablis", "Valores predeterminados restablecidos",
     "Impostazioni predefinite ripristinate", "Standard wiederhergestellt"),
]
