"""Shared helpers for writing the game's scene and template JSON (courses, vehicles, the race scene)."""
