-- The server store: tables in schema ck, the one door in schema ck_api. Run whole, in one
-- transaction, by the operator (`rovudova-cloud --server CONNINFO init`); running it again
-- upgrades the tables and functions and leaves the data alone.
--
-- No write waits for another login's: changes are numbered from a sequence, and what must be
-- read in commit order is ordered by a lock on the one row it belongs to (the zone for its
-- records, a user for their zones and participations), taken before the number. Client logins
-- get lock, statement and idle-transaction time-outs, so nobody holds such a row for long.
--
-- One file, though long: it is run whole, and the client carries it as one text to install.
-- Each upgrade step must come before the functions that read what it made, and the functions
-- keep the embedded store's rules (SqliteBackend.cpp) call for call.

DO $do$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'rovudova_user') THEN
        CREATE ROLE rovudova_user NOLOGIN;
    END IF;
    -- Owns the tables and the functions, so the API runs with its rights, not the operator's.
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'rovudova_owner') THEN
        CREATE ROLE rovudova_owner NOLOGIN;
    END IF;
END
$do$;

CREATE SCHEMA IF NOT EXISTS ck;
CREATE SCHEMA IF NOT EXISTS ck_api;
CREATE SCHEMA IF NOT EXISTS ck_admin;
REVOKE ALL ON SCHEMA ck, ck_api, ck_admin FROM PUBLIC;
CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA ck;

CREATE TABLE IF NOT EXISTS ck.meta (key text PRIMARY KEY, value bigint NOT NULL);
DO $do$
BEGIN
    IF (SELECT value FROM ck.meta WHERE key = 'schema') > 4 THEN
        RAISE EXCEPTION USING ERRCODE = 'CK005', MESSAGE = 'the store was made by a newer version';
    END IF;
END
$do$;
INSERT INTO ck.meta (key, value) VALUES ('schema', 1), ('seq', 0) ON CONFLICT (key) DO NOTHING;

-- The tables as the first version made them; the upgrade below brings them to this one.
CREATE TABLE IF NOT EXISTS ck.users (
    user_name text PRIMARY KEY, login text UNIQUE, given_name text NOT NULL DEFAULT '',
    family_name text NOT NULL DEFAULT '', email text, phone text UNIQUE, account_public_key bytea,
    escrow bytea, escrow_key_id text);
CREATE UNIQUE INDEX IF NOT EXISTS users_email ON ck.users (lower(email));
CREATE TABLE IF NOT EXISTS ck.devices (
    device_id text PRIMARY KEY, user_name text REFERENCES ck.users ON DELETE SET NULL,
    label text NOT NULL DEFAULT '', seq bigint NOT NULL);
CREATE TABLE IF NOT EXISTS ck.zones (
    zone_row bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, owner text NOT NULL REFERENCES ck.users,
    zone_name text NOT NULL, deleted boolean NOT NULL DEFAULT false, seq bigint NOT NULL, device_id text NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS zones_live ON ck.zones (owner, zone_name) WHERE NOT deleted;
CREATE INDEX IF NOT EXISTS zones_feed ON ck.zones (owner, seq);
CREATE TABLE IF NOT EXISTS ck.records (
    record_row bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, zone_row bigint NOT NULL REFERENCES ck.zones,
    record_name text NOT NULL, record_type text NOT NULL, deleted boolean NOT NULL DEFAULT false,
    plain_fields jsonb, encrypted_fields jsonb, modified_by text NOT NULL, device_id text NOT NULL,
    seq bigint NOT NULL, UNIQUE (zone_row, record_name));
CREATE INDEX IF NOT EXISTS records_feed ON ck.records (zone_row, seq, record_row);
CREATE TABLE IF NOT EXISTS ck.shares (zone_row bigint PRIMARY KEY REFERENCES ck.zones, url_token text NOT NULL UNIQUE);
CREATE SEQUENCE IF NOT EXISTS ck.participant_order;
CREATE TABLE IF NOT EXISTS ck.participants (
    zone_row bigint NOT NULL REFERENCES ck.zones, user_name text NOT NULL REFERENCES ck.users,
    role integer NOT NULL, permission integer NOT NULL, acceptance integer NOT NULL, lookup_email text,
    lookup_phone text, removed boolean NOT NULL DEFAULT false, seq bigint NOT NULL, device_id text NOT NULL,
    added bigint NOT NULL DEFAULT nextval('ck.participant_order'), PRIMARY KEY (zone_row, user_name));
CREATE INDEX IF NOT EXISTS participants_feed ON ck.participants (user_name, seq);
CREATE TABLE IF NOT EXISTS ck.zone_keys (
    zone_row bigint NOT NULL REFERENCES ck.zones, user_name text NOT NULL REFERENCES ck.users,
    wrapped_key bytea NOT NULL, PRIMARY KEY (zone_row, user_name));

-- Version 2 -------------------------------------------------------------------------------------

-- Every change's number; the last one a version-1 store handed out is where it starts.
CREATE SEQUENCE IF NOT EXISTS ck.change_seq;
-- What the operator may change (`rovudova-cloud --server CONNINFO set NAME VALUE`).
CREATE TABLE IF NOT EXISTS ck.settings (name text PRIMARY KEY, value text NOT NULL);
INSERT INTO ck.settings (name, value) VALUES
    -- Given to every client login of this database.
    ('lock_timeout', '3s'), ('statement_timeout', '15s'), ('idle_in_transaction_session_timeout', '10s'),
    -- A record's fields as stored JSON: 64 KiB of sealed data, in base64, with room for the names.
    ('record_bytes', '98304'),
    -- A page of changes stops once it holds this much (it holds at least one record).
    ('page_bytes', '2097152'),
    -- What a zone's live records may hold together.
    ('zone_bytes', '134217728'),
    -- Directory look-ups a login may make in a minute.
    ('lookups_per_minute', '30')
    ON CONFLICT (name) DO NOTHING;
-- The key of the notification channels' names, which no client can compute.
CREATE TABLE IF NOT EXISTS ck.server_secret (id integer PRIMARY KEY CHECK (id = 1), secret bytea NOT NULL);
INSERT INTO ck.server_secret (id, secret) VALUES (1, ck.gen_random_bytes(32)) ON CONFLICT (id) DO NOTHING;
CREATE TABLE IF NOT EXISTS ck.lookup_budget (
    user_name text PRIMARY KEY REFERENCES ck.users, window_start timestamptz NOT NULL, used integer NOT NULL);

DO $do$
BEGIN
    IF (SELECT value FROM ck.meta WHERE key = 'schema') = 1 THEN
        PERFORM setval('ck.change_seq', greatest((SELECT value FROM ck.meta WHERE key = 'seq'), 1));
        -- A device is bound per login: another login's sign-in on the same device ID is a row
        -- of its own and never touches this one. Signed-out rows of version 1 name nobody.
        ALTER TABLE ck.devices ADD COLUMN bound boolean NOT NULL DEFAULT true;
        DELETE FROM ck.devices WHERE user_name IS NULL;
        ALTER TABLE ck.devices ALTER COLUMN user_name SET NOT NULL;
        ALTER TABLE ck.devices DROP CONSTRAINT devices_pkey;
        ALTER TABLE ck.devices DROP CONSTRAINT devices_user_name_fkey;
        ALTER TABLE ck.devices ADD PRIMARY KEY (device_id, user_name);
        ALTER TABLE ck.devices ADD FOREIGN KEY (user_name) REFERENCES ck.users;
        CREATE INDEX devices_user ON ck.devices (user_name) WHERE bound;
        -- The size of a zone's live records, for its quota; the key version new records use.
        ALTER TABLE ck.zones ADD COLUMN bytes bigint NOT NULL DEFAULT 0;
        ALTER TABLE ck.zones ADD COLUMN key_version integer NOT NULL DEFAULT 1;
        UPDATE ck.zones z SET bytes = s.bytes FROM (
            SELECT zone_row, sum(coalesce(octet_length(plain_fields::text), 0)
                                 + coalesce(octet_length(encrypted_fields::text), 0)) AS bytes
              FROM ck.records WHERE NOT deleted GROUP BY zone_row) s WHERE s.zone_row = z.zone_row;
        -- A zone key per version: removing a member makes a new one.
        ALTER TABLE ck.zone_keys ADD COLUMN version integer NOT NULL DEFAULT 1;
        ALTER TABLE ck.zone_keys DROP CONSTRAINT zone_keys_pkey;
        ALTER TABLE ck.zone_keys ADD PRIMARY KEY (zone_row, user_name, version);
        UPDATE ck.meta SET value = 2 WHERE key = 'schema';
    END IF;
    IF (SELECT value FROM ck.meta WHERE key = 'schema') = 2 THEN
        -- The key version a record's values were sealed with, so the owner finds what to seal
        -- again after a member's removal.
        ALTER TABLE ck.records ADD COLUMN key_version integer NOT NULL DEFAULT 1;
        UPDATE ck.meta SET value = 3 WHERE key = 'schema';
    END IF;
    IF (SELECT value FROM ck.meta WHERE key = 'schema') = 3 THEN
        -- Someone stopped reading the zone (left, or its sharing stopped) since its newest key
        -- was made: its owner makes a new one.
        ALTER TABLE ck.zones ADD COLUMN rekey boolean NOT NULL DEFAULT false;
        UPDATE ck.meta SET value = 4 WHERE key = 'schema';
    END IF;
END
$do$;

-- Helpers (schema ck: nobody but the owner may call them) ----------------------------------

CREATE OR REPLACE FUNCTION ck.fail(p_code integer, p_message text DEFAULT '') RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = ck, pg_temp AS $f$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'CK' || lpad(p_code::text, 3, '0'), MESSAGE = coalesce(nullif(p_message, ''), 'ck ' || p_code);
END
$f$;

CREATE OR REPLACE FUNCTION ck.item_error(p_code integer, p_message text DEFAULT '', p_server jsonb DEFAULT NULL)
RETURNS jsonb LANGUAGE sql IMMUTABLE AS $f$
    SELECT jsonb_strip_nulls(jsonb_build_object('error', p_code, 'message', p_message, 'server', p_server))
$f$;

CREATE OR REPLACE FUNCTION ck.check_schema() RETURNS void
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
BEGIN
    IF (SELECT value FROM meta WHERE key = 'schema') <> 4 THEN
        PERFORM fail(5, 'the store was made by a newer version');
    END IF;
END
$f$;

CREATE OR REPLACE FUNCTION ck.setting(p_name text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT value FROM settings WHERE name = p_name
$f$;

-- The user of the connecting login whose device this is; none when the device is not theirs.
CREATE OR REPLACE FUNCTION ck.bound_user(p_device text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT u.user_name FROM users u JOIN devices d ON d.user_name = u.user_name
     WHERE u.login = session_user AND d.device_id = p_device AND d.bound
$f$;

CREATE OR REPLACE FUNCTION ck.caller(p_device text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text;
BEGIN
    PERFORM check_schema();
    v_user := bound_user(p_device);
    IF v_user IS NULL THEN
        PERFORM fail(9, 'the device is not signed in');
    END IF;
    RETURN v_user;
END
$f$;

-- A change's number. Numbers are handed out in order but may commit out of it: a number that
-- stamps a row of a feed is taken only once that feed's row is locked (lock_zones, lock_users).
CREATE OR REPLACE FUNCTION ck.next_seq() RETURNS bigint
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    SELECT nextval('ck.change_seq')
$f$;

-- Locks zones for a write of their records, always in one order, so two calls never wait on
-- each other in a circle. Zones before users, everywhere.
CREATE OR REPLACE FUNCTION ck.lock_zones(p_rows bigint[]) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
BEGIN
    PERFORM 1 FROM zones WHERE zone_row = ANY (p_rows) ORDER BY zone_row FOR NO KEY UPDATE;
END
$f$;

-- Locks users for a write of their zone list or their participations.
CREATE OR REPLACE FUNCTION ck.lock_users(p_users text[]) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
BEGIN
    PERFORM 1 FROM users WHERE user_name = ANY (p_users) ORDER BY user_name FOR NO KEY UPDATE;
END
$f$;

CREATE OR REPLACE FUNCTION ck.seen(p_name text, p_caller text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN p_name = p_caller THEN '__defaultOwner__' ELSE p_name END
$f$;

CREATE OR REPLACE FUNCTION ck.store_name(p_name text, p_caller text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN p_name = '__defaultOwner__' THEN p_caller ELSE p_name END
$f$;

-- Channels are named by a keyed hash only the server can compute, and told only to their
-- device's own login, so nobody else can listen on them or send to them. Notifications carry
-- nothing: each says "look again".
CREATE OR REPLACE FUNCTION ck.channel_name(p_prefix text, p_text text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT p_prefix || encode(substr(hmac(convert_to(p_text, 'UTF8'), (SELECT secret FROM server_secret), 'sha256'), 1, 16), 'hex')
$f$;

-- A user's device: what this account can see changed.
CREATE OR REPLACE FUNCTION ck.channel(p_user text, p_device text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT channel_name('ck_', 'user|' || p_user || '|' || p_device)
$f$;

-- A device's binding changed, whichever login's.
CREATE OR REPLACE FUNCTION ck.device_channel(p_device text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT channel_name('ckd_', 'device|' || p_device)
$f$;

-- Every signed-in device of the user but the writing one.
CREATE OR REPLACE FUNCTION ck.notify_user(p_user text, p_device text) RETURNS void
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    SELECT pg_notify(channel(p_user, device_id), '') FROM devices
     WHERE user_name = p_user AND bound AND device_id IS DISTINCT FROM p_device
$f$;

-- Everyone who sees a zone's content: the owner and the accepted participants.
CREATE OR REPLACE FUNCTION ck.notify_zone(p_zone bigint, p_device text) RETURNS void
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    SELECT notify_user(name, p_device) FROM (
        SELECT owner AS name FROM zones WHERE zone_row = p_zone
        UNION SELECT user_name FROM participants WHERE zone_row = p_zone AND acceptance = 2 AND NOT removed) s
$f$;

CREATE OR REPLACE FUNCTION ck.notify_device(p_device text) RETURNS void
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    SELECT pg_notify(device_channel(p_device), '')
$f$;

CREATE OR REPLACE FUNCTION ck.base32(p_bytes bytea) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
    alphabet constant text := 'abcdefghijklmnopqrstuvwxyz234567';
    buffer integer := 0;
    bits integer := 0;
    out text := '';
BEGIN
    FOR i IN 0 .. length(p_bytes) - 1 LOOP
        buffer := ((buffer << 8) | get_byte(p_bytes, i)) & 8191;
        bits := bits + 8;
        WHILE bits >= 5 LOOP
            out := out || substr(alphabet, ((buffer >> (bits - 5)) & 31) + 1, 1);
            bits := bits - 5;
        END LOOP;
    END LOOP;
    IF bits > 0 THEN
        out := out || substr(alphabet, ((buffer << (5 - bits)) & 31) + 1, 1);
    END IF;
    RETURN out;
END
$f$;

CREATE OR REPLACE FUNCTION ck.random_user_name() RETURNS text
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    SELECT '_' || encode(gen_random_bytes(16), 'hex')
$f$;

-- A zone named by the caller, when the caller can see it in that database.
CREATE OR REPLACE FUNCTION ck.visible_zone(p_zone jsonb, p_caller text, p_scope text,
    OUT zone_row bigint, OUT owner text, OUT is_owner boolean, OUT can_write boolean)
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
DECLARE
    v_owner text := p_zone ->> 'owner';
    v_name text := p_zone ->> 'name';
    v_mine boolean := v_owner = '__defaultOwner__' OR v_owner = p_caller;
BEGIN
    IF p_scope = 'private' THEN
        IF v_mine THEN
            SELECT z.zone_row, p_caller, true, true INTO zone_row, owner, is_owner, can_write
              FROM zones z WHERE z.owner = p_caller AND z.zone_name = v_name AND NOT z.deleted;
        END IF;
        RETURN;
    END IF;
    IF v_mine THEN
        RETURN;
    END IF;
    SELECT z.zone_row, z.owner, false, p.permission = 3 INTO zone_row, owner, is_owner, can_write
      FROM zones z JOIN participants p ON p.zone_row = z.zone_row AND p.user_name = p_caller
     WHERE z.owner = v_owner AND z.zone_name = v_name AND NOT z.deleted AND p.acceptance = 2 AND NOT p.removed;
END
$f$;

-- The caller's wrap of the zone's newest key it holds.
CREATE OR REPLACE FUNCTION ck.key_wrap(p_zone bigint, p_user text) RETURNS text
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT encode(wrapped_key, 'base64') FROM zone_keys WHERE zone_row = p_zone AND user_name = p_user
     ORDER BY version DESC LIMIT 1
$f$;

-- The caller's newest wrap and its version, and the wraps of the earlier keys it holds.
CREATE OR REPLACE FUNCTION ck.key_json(p_zone bigint, p_owner text, p_user text) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT jsonb_strip_nulls(jsonb_build_object('owner', p_owner, 'user', p_user, 'wrap', key_wrap(p_zone, p_user),
        'version', (SELECT max(version) FROM zone_keys WHERE zone_row = p_zone AND user_name = p_user),
        'earlier', (SELECT jsonb_object_agg(version::text, encode(wrapped_key, 'base64')) FROM zone_keys
                     WHERE zone_row = p_zone AND user_name = p_user
                       AND version < (SELECT max(version) FROM zone_keys WHERE zone_row = p_zone AND user_name = p_user))))
$f$;

-- A record still sealed with an earlier key than its zone's newest.
CREATE OR REPLACE FUNCTION ck.is_stale(r ck.records, p_version integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $f$
    SELECT NOT r.deleted AND r.key_version < p_version AND coalesce(r.encrypted_fields, '{}') <> '{}'
$f$;

-- What a write stores as a record's key version: the one its sent values were sealed with, the
-- oldest of both when a ChangedKeys save keeps stored values beside them, and the zone's newest
-- when nothing is sealed at all.
CREATE OR REPLACE FUNCTION ck.written_key_version(p_rec jsonb, p_encrypted jsonb, p_merged boolean,
    p_stored_encrypted jsonb, p_stored integer, p_zone integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN coalesce(p_encrypted, '{}') = '{}' THEN p_zone
                WHEN NOT p_merged OR NOT EXISTS (
                    SELECT FROM jsonb_object_keys(coalesce(p_stored_encrypted, '{}')) k
                     WHERE NOT coalesce(p_rec -> 'changedEncrypted', '[]') ? k)
                    THEN coalesce((p_rec ->> 'keyVersion')::integer, 1)
                WHEN jsonb_array_length(coalesce(p_rec -> 'changedEncrypted', '[]')) = 0 THEN p_stored
                ELSE least(p_stored, coalesce((p_rec ->> 'keyVersion')::integer, 1)) END
$f$;

-- A stored record's own fields as the caller sees it. Plain SQL without settings of its own,
-- so a query over many records takes it in line; json, whose text is made once, where jsonb
-- would be built and then printed.
CREATE OR REPLACE FUNCTION ck.stored_json(r ck.records, p_caller text) RETURNS json
LANGUAGE sql STABLE AS $f$
    SELECT json_build_object('name', r.record_name, 'type', r.record_type, 'tag', r.seq::text,
                              'by', ck.seen(r.modified_by, p_caller), 'plain', coalesce(r.plain_fields, '{}'),
                              'encrypted', coalesce(r.encrypted_fields, '{}'))
$f$;

CREATE OR REPLACE FUNCTION ck.is_share(r ck.records) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $f$
    SELECT r.record_name = 'cloudkit.zoneshare' AND r.record_type = 'cloudkit.share'
$f$;

-- What a record's fields take as stored JSON: the measure of its size limit and of quotas.
CREATE OR REPLACE FUNCTION ck.fields_bytes(p_plain jsonb, p_encrypted jsonb) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $f$
    SELECT coalesce(octet_length(p_plain::text), 0)::bigint + coalesce(octet_length(p_encrypted::text), 0)
$f$;

-- A stored record as the caller sees it; a share carries its participants and link token.
CREATE OR REPLACE FUNCTION ck.record_json(p_row bigint, p_caller text) RETURNS jsonb
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
DECLARE
    r records;
    j jsonb;
BEGIN
    SELECT * INTO r FROM records WHERE record_row = p_row;
    j := stored_json(r, p_caller)::jsonb;
    IF is_share(r) THEN
        j := j || jsonb_build_object(
            'participants', (SELECT coalesce(jsonb_agg(jsonb_strip_nulls(jsonb_build_object(
                                 'user', seen(p.user_name, p_caller), 'given', u.given_name, 'family', u.family_name,
                                 'email', p.lookup_email, 'phone', p.lookup_phone, 'role', p.role,
                                 'permission', p.permission, 'status', p.acceptance,
                                 'publicKey', encode(u.account_public_key, 'base64'))) ORDER BY p.role <> 1, p.added), '[]')
                               FROM participants p JOIN users u ON u.user_name = p.user_name
                              WHERE p.zone_row = r.zone_row AND NOT p.removed),
            'token', (SELECT url_token FROM shares WHERE zone_row = r.zone_row));
    END IF;
    RETURN j;
END
$f$;

-- Every change to a share gives its record a new tag, so every member fetches it again. Under
-- the zone's lock.
CREATE OR REPLACE FUNCTION ck.touch_share(p_zone bigint, p_seq bigint, p_device text) RETURNS void
LANGUAGE sql SET search_path = ck, pg_temp AS $f$
    UPDATE records SET seq = p_seq, device_id = p_device
     WHERE zone_row = p_zone AND record_name = 'cloudkit.zoneshare' AND NOT deleted
$f$;

-- Under the user's lock.
CREATE OR REPLACE FUNCTION ck.end_participation(p_zone bigint, p_user text, p_seq bigint, p_device text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
BEGIN
    UPDATE participants SET removed = true, seq = p_seq, device_id = p_device
     WHERE zone_row = p_zone AND user_name = p_user AND NOT removed;
    DELETE FROM zone_keys WHERE zone_row = p_zone AND user_name = p_user;
    -- Whoever held a key may keep it: the zone needs a new one (a removal brings it in the same
    -- save, leaving leaves it to the owner).
    IF FOUND THEN
        UPDATE zones SET rekey = true WHERE zone_row = p_zone;
    END IF;
    PERFORM notify_user(p_user, p_device);
END
$f$;

DROP FUNCTION IF EXISTS ck.delete_zone_row(bigint, bigint, text);
CREATE OR REPLACE FUNCTION ck.delete_zone_row(p_zone bigint, p_device text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_seq bigint;
BEGIN
    PERFORM lock_zones(ARRAY[p_zone]);
    PERFORM lock_users(ARRAY(SELECT owner FROM zones WHERE zone_row = p_zone
                             UNION SELECT user_name FROM participants WHERE zone_row = p_zone AND NOT removed));
    v_seq := next_seq();
    PERFORM notify_zone(p_zone, p_device);
    PERFORM notify_user(user_name, p_device) FROM participants WHERE zone_row = p_zone AND NOT removed AND acceptance <> 2;
    UPDATE zones SET deleted = true, seq = v_seq, device_id = p_device, bytes = 0 WHERE zone_row = p_zone;
    DELETE FROM records WHERE zone_row = p_zone;
    DELETE FROM shares WHERE zone_row = p_zone;
    DELETE FROM zone_keys WHERE zone_row = p_zone;
    UPDATE participants SET removed = true, seq = v_seq, device_id = p_device WHERE zone_row = p_zone;
END
$f$;

-- The caller tells the zone's readers, once a call however many records it wrote.
DROP FUNCTION IF EXISTS ck.write_record(bigint, bigint, text, text, jsonb, jsonb, text, text, bigint);
CREATE OR REPLACE FUNCTION ck.write_record(p_stored bigint, p_zone bigint, p_name text, p_type text, p_plain jsonb,
    p_encrypted jsonb, p_user text, p_device text, p_seq bigint, p_key_version integer) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
BEGIN
    IF p_stored IS NOT NULL THEN
        UPDATE records SET record_type = p_type, deleted = false, plain_fields = p_plain, encrypted_fields = p_encrypted,
               modified_by = p_user, device_id = p_device, seq = p_seq, key_version = p_key_version
         WHERE record_row = p_stored;
    ELSE
        INSERT INTO records (zone_row, record_name, record_type, plain_fields, encrypted_fields, modified_by, device_id, seq,
                             key_version)
        VALUES (p_zone, p_name, p_type, p_plain, p_encrypted, p_user, p_device, p_seq, p_key_version);
    END IF;
END
$f$;

-- The stored fields with the keys set since the fetch laid over them.
CREATE OR REPLACE FUNCTION ck.merge_changed(p_stored jsonb, p_sent jsonb, p_keys jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE AS $f$
    SELECT coalesce(p_stored, '{}') || coalesce((SELECT jsonb_object_agg(k, p_sent -> k)
                                                   FROM jsonb_array_elements_text(coalesce(p_keys, '[]')) k
                                                  WHERE p_sent ? k), '{}')
$f$;

-- A save that must find the record as the caller last saw it (change tag `p_tag`, none for a
-- new record): the item error when it does not (14 with the server's record, 11 when the
-- record is gone), else NULL.
CREATE OR REPLACE FUNCTION ck.stale_tag(s ck.records, p_live boolean, p_tag text, p_user text) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT CASE
        WHEN p_live AND (p_tag IS NULL OR p_tag <> s.seq::text) THEN item_error(14, '', record_json(s.record_row, p_user))
        WHEN p_tag IS NOT NULL AND NOT p_live THEN item_error(11)
    END
$f$;

-- The limits a record's new fields (`p_bytes`) must keep: its own size, then its zone's quota
-- (the zone holds `p_zone_bytes`, and grows by `p_grows`). The item error, else NULL. Plain SQL
-- without settings of its own, so a save of many records takes it in line.
CREATE OR REPLACE FUNCTION ck.over_limits(p_bytes bigint, p_zone_bytes bigint, p_grows bigint) RETURNS jsonb
LANGUAGE sql STABLE AS $f$
    SELECT CASE
        WHEN p_bytes > ck.setting('record_bytes')::bigint THEN ck.item_error(27, 'the record is larger than the store accepts')
        WHEN p_grows > 0 AND p_zone_bytes + p_grows > ck.setting('zone_bytes')::bigint THEN ck.item_error(25, 'the zone is full')
    END
$f$;

-- Under the zone's lock: `p_seq` was taken after it.
CREATE OR REPLACE FUNCTION ck.save_share(p_zone bigint, p_is_owner boolean, p_rec jsonb, p_policy integer,
    p_user text, p_device text, p_seq bigint) RETURNS jsonb
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_name text := p_rec ->> 'name';
    s records;
    v_live boolean;
    v_tag text := p_rec ->> 'tag';
    v_stale jsonb;
    v_whole boolean;
    v_plain jsonb := coalesce(p_rec -> 'plain', '{}');
    v_encrypted jsonb := coalesce(p_rec -> 'encrypted', '{}');
    v_owner_listed boolean := false;
    v_listed jsonb := '[]';
    v_added jsonb := '[]';
    v_changed jsonb := '[]';
    v_removed text[] := '{}';
    p jsonb;
    v_store text;
    v_fetched jsonb := coalesce(p_rec -> 'fetched', '{}');
    k text;
    v_token text;
    v_live_row participants;
    v_bytes bigint;
    v_over jsonb;
    v_pseq bigint;
    v_version integer;
    v_rotation jsonb;
    v_new_wraps jsonb;
    v_staying text[];
BEGIN
    IF NOT coalesce((p_rec ->> 'isShare')::boolean, false) OR v_name <> 'cloudkit.zoneshare'
       OR p_rec ->> 'type' <> 'cloudkit.share' THEN
        RETURN item_error(12, 'only the zone-wide share is a share');
    END IF;
    IF NOT p_is_owner THEN
        RETURN item_error(10, 'only the owner saves the share');
    END IF;
    IF coalesce((p_rec ->> 'publicPermission')::integer, 1) <> 1 THEN
        RETURN item_error(12, 'a share cannot be opened to the public');
    END IF;
    SELECT * INTO s FROM records WHERE zone_row = p_zone AND record_name = v_name;
    v_live := FOUND AND NOT s.deleted;
    IF p_policy = 0 THEN
        v_stale := stale_tag(s, v_live, v_tag, p_user);
        IF v_stale IS NOT NULL THEN
            RETURN v_stale;
        END IF;
    END IF;
    v_whole := NOT v_live OR p_policy = 0;
    IF NOT v_whole THEN
        v_plain := merge_changed(s.plain_fields, v_plain, p_rec -> 'changedPlain');
        v_encrypted := merge_changed(s.encrypted_fields, v_encrypted, p_rec -> 'changedEncrypted');
    END IF;
    v_bytes := fields_bytes(v_plain, v_encrypted);
    v_over := over_limits(v_bytes, (SELECT bytes FROM zones WHERE zone_row = p_zone),
                          v_bytes - CASE WHEN v_live THEN fields_bytes(s.plain_fields, s.encrypted_fields) ELSE 0 END);
    IF v_over IS NOT NULL THEN
        RETURN v_over;
    END IF;

    -- Every edit is checked before anything is written.
    FOR p IN SELECT * FROM jsonb_array_elements(coalesce(p_rec -> 'participants', '[]')) LOOP
        v_store := store_name(coalesce(p ->> 'user', ''), p_user);
        IF v_store = '' THEN
            RETURN item_error(12, 'a participant without a user identity');
        END IF;
        IF v_store = p_user THEN
            IF (p ->> 'role')::integer <> 1 THEN
                RETURN item_error(12, 'the owner cannot be added as a participant');
            END IF;
            v_owner_listed := true;
            CONTINUE;
        END IF;
        v_listed := v_listed || jsonb_build_array(p || jsonb_build_object('store', v_store));
    END LOOP;

    IF v_whole THEN
        v_added := v_listed;
        IF v_live THEN
            SELECT coalesce(array_agg(user_name ORDER BY user_name), '{}') INTO v_removed FROM participants
             WHERE zone_row = p_zone AND user_name <> p_user AND NOT removed
               AND NOT EXISTS (SELECT FROM jsonb_array_elements(v_listed) l WHERE l ->> 'store' = user_name);
        END IF;
    ELSE
        FOR p IN SELECT * FROM jsonb_array_elements(v_listed) LOOP
            IF NOT v_fetched ? (p ->> 'user') THEN
                v_added := v_added || jsonb_build_array(p);
            ELSIF (v_fetched ->> (p ->> 'user'))::integer <> (p ->> 'permission')::integer THEN
                v_changed := v_changed || jsonb_build_array(p);
            END IF;
        END LOOP;
        FOR k IN SELECT * FROM jsonb_object_keys(v_fetched) LOOP
            v_store := store_name(k, p_user);
            IF v_store = p_user THEN
                IF NOT v_owner_listed THEN
                    RETURN item_error(12, 'the owner cannot leave the share');
                END IF;
                CONTINUE;
            END IF;
            IF NOT EXISTS (SELECT FROM jsonb_array_elements(v_listed) l WHERE l ->> 'store' = v_store) THEN
                v_removed := v_removed || v_store;
            END IF;
        END LOOP;
        SELECT coalesce(array_agg(x ORDER BY x), '{}') INTO v_removed FROM unnest(v_removed) x;
    END IF;

    FOR p IN SELECT * FROM jsonb_array_elements(v_added) LOOP
        IF (p ->> 'role')::integer <> 3 OR (p ->> 'permission')::integer NOT IN (2, 3) THEN
            RETURN item_error(12, 'a participant needs a role and a permission');
        END IF;
        IF NOT EXISTS (SELECT FROM users WHERE user_name = p ->> 'store') THEN
            RETURN item_error(11, 'no such user');
        END IF;
        IF NOT EXISTS (SELECT FROM participants WHERE zone_row = p_zone AND user_name = p ->> 'store' AND NOT removed)
           AND coalesce(p ->> 'wrap', '') = '' THEN
            RETURN item_error(9, 'no zone key for a new participant');
        END IF;
    END LOOP;
    FOR p IN SELECT * FROM jsonb_array_elements(v_changed) LOOP
        IF (p ->> 'permission')::integer NOT IN (2, 3) THEN
            RETURN item_error(12, 'a participant needs a permission');
        END IF;
    END LOOP;
    -- Wraps for someone new and the share's own values must be of the zone's newest key.
    SELECT key_version INTO v_version FROM zones WHERE zone_row = p_zone;
    IF (cardinality(v_removed) > 0 OR coalesce(p_rec -> 'encrypted', '{}') <> '{}'
        OR EXISTS (SELECT FROM jsonb_array_elements(v_added) x
                    WHERE NOT EXISTS (SELECT FROM participants WHERE zone_row = p_zone AND user_name = x ->> 'store'
                                                                 AND NOT removed)))
       AND coalesce((p_rec ->> 'keyVersion')::integer, 1) <> v_version THEN
        RETURN item_error(23, 'the zone has a newer key');
    END IF;
    -- Removing someone takes a new zone key, wrapped for everyone who stays.
    IF cardinality(v_removed) > 0 THEN
        v_rotation := p_rec -> 'rotation';
        IF v_rotation IS NULL OR (v_rotation ->> 'version')::integer IS DISTINCT FROM v_version + 1 THEN
            RETURN item_error(9, 'removing a member needs a new zone key');
        END IF;
        SELECT array_agg(DISTINCT u) INTO v_staying FROM (
            SELECT p_user AS u
            UNION SELECT user_name FROM participants
                   WHERE zone_row = p_zone AND user_name <> p_user AND NOT removed AND NOT user_name = ANY (v_removed)
            UNION SELECT x ->> 'store' FROM jsonb_array_elements(v_added) x) s;
        SELECT coalesce(jsonb_object_agg(store_name(e.key, p_user), e.value), '{}') INTO v_new_wraps
          FROM jsonb_each_text(coalesce(v_rotation -> 'wraps', '{}')) e;
        IF EXISTS (SELECT FROM unnest(v_staying) u WHERE coalesce(v_new_wraps ->> u, '') = '') THEN
            RETURN item_error(9, 'the new zone key lacks a wrap');
        END IF;
    END IF;

    PERFORM write_record(s.record_row, p_zone, v_name, p_rec ->> 'type', v_plain, v_encrypted, p_user, p_device, p_seq,
                         written_key_version(p_rec, v_encrypted, NOT v_whole, s.encrypted_fields,
                                             coalesce(s.key_version, 1), v_version));
    UPDATE zones SET bytes = bytes + v_bytes - CASE WHEN v_live THEN fields_bytes(s.plain_fields, s.encrypted_fields) ELSE 0 END
     WHERE zone_row = p_zone;
    PERFORM notify_zone(p_zone, p_device);
    -- The participations change under their users' locks, with a number taken after them.
    PERFORM lock_users(ARRAY(SELECT p_user UNION SELECT x ->> 'store' FROM jsonb_array_elements(v_added || v_changed) x
                             UNION SELECT unnest(v_removed)));
    v_pseq := next_seq();
    IF NOT v_live THEN
        LOOP
            v_token := base32(gen_random_bytes(16));
            EXIT WHEN NOT EXISTS (SELECT FROM shares WHERE url_token = v_token);
        END LOOP;
        INSERT INTO shares (zone_row, url_token) VALUES (p_zone, v_token)
            ON CONFLICT (zone_row) DO UPDATE SET url_token = excluded.url_token;
        INSERT INTO participants (zone_row, user_name, role, permission, acceptance, removed, seq, device_id)
        VALUES (p_zone, p_user, 1, 3, 2, false, v_pseq, p_device)
            ON CONFLICT (zone_row, user_name) DO UPDATE SET role = 1, permission = 3, acceptance = 2,
               lookup_email = NULL, lookup_phone = NULL, removed = false, seq = v_pseq, device_id = p_device,
               added = nextval('participant_order');
    END IF;
    FOR p IN SELECT * FROM jsonb_array_elements(v_added) LOOP
        SELECT * INTO v_live_row FROM participants WHERE zone_row = p_zone AND user_name = p ->> 'store' AND NOT removed;
        IF FOUND THEN
            -- Re-inviting never takes access away: the acceptance stays, the permission is the new one.
            IF v_live_row.permission <> (p ->> 'permission')::integer THEN
                UPDATE participants SET permission = (p ->> 'permission')::integer, seq = v_pseq, device_id = p_device
                 WHERE zone_row = p_zone AND user_name = p ->> 'store';
                PERFORM notify_user(p ->> 'store', p_device);
            END IF;
            CONTINUE;
        END IF;
        INSERT INTO participants (zone_row, user_name, role, permission, acceptance, lookup_email, lookup_phone,
                                  removed, seq, device_id)
        VALUES (p_zone, p ->> 'store', 3, (p ->> 'permission')::integer, 1, p ->> 'email', p ->> 'phone', false, v_pseq,
                p_device)
            ON CONFLICT (zone_row, user_name) DO UPDATE SET role = excluded.role, permission = excluded.permission,
               acceptance = excluded.acceptance, lookup_email = excluded.lookup_email,
               lookup_phone = excluded.lookup_phone, removed = false, seq = v_pseq, device_id = p_device,
               added = nextval('participant_order');
        INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key)
        VALUES (p_zone, p ->> 'store', v_version, decode(p ->> 'wrap', 'base64'))
            ON CONFLICT (zone_row, user_name, version) DO UPDATE SET wrapped_key = excluded.wrapped_key;
        -- The earlier keys open what is not sealed again yet.
        INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key)
        SELECT p_zone, p ->> 'store', e.key::integer, decode(e.value, 'base64')
          FROM jsonb_each_text(coalesce(p -> 'earlier', '{}')) e
         WHERE e.key ~ '^[0-9]{1,9}$' AND e.key::integer BETWEEN 1 AND v_version - 1 AND e.value <> ''
            ON CONFLICT (zone_row, user_name, version) DO UPDATE SET wrapped_key = excluded.wrapped_key;
        PERFORM notify_user(p ->> 'store', p_device);
    END LOOP;
    FOR p IN SELECT * FROM jsonb_array_elements(v_changed) LOOP
        UPDATE participants SET permission = (p ->> 'permission')::integer, seq = v_pseq, device_id = p_device
         WHERE zone_row = p_zone AND user_name = p ->> 'store' AND NOT removed;
        PERFORM notify_user(p ->> 'store', p_device);
    END LOOP;
    FOREACH k IN ARRAY v_removed LOOP
        PERFORM end_participation(p_zone, k, v_pseq, p_device);
    END LOOP;
    IF cardinality(v_removed) > 0 THEN
        INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key)
        SELECT p_zone, u, v_version + 1, decode(v_new_wraps ->> u, 'base64') FROM unnest(v_staying) u
            ON CONFLICT (zone_row, user_name, version) DO UPDATE SET wrapped_key = excluded.wrapped_key;
        UPDATE zones SET key_version = v_version + 1, rekey = false WHERE zone_row = p_zone;
    END IF;
    RETURN jsonb_build_object('record', record_json((SELECT record_row FROM records WHERE zone_row = p_zone
                                                                                    AND record_name = v_name), p_user));
END
$f$;

-- Under the zone's lock: `p_seq` was taken after it.
CREATE OR REPLACE FUNCTION ck.delete_share(p_zone bigint, p_user text, p_device text, p_seq bigint) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_pseq bigint;
    s records;
BEGIN
    SELECT * INTO s FROM records WHERE zone_row = p_zone AND record_name = 'cloudkit.zoneshare' AND NOT deleted;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    UPDATE records SET deleted = true, plain_fields = NULL, encrypted_fields = NULL, modified_by = p_user,
           device_id = p_device, seq = p_seq
     WHERE record_row = s.record_row;
    UPDATE zones SET bytes = bytes - fields_bytes(s.plain_fields, s.encrypted_fields) WHERE zone_row = p_zone;
    PERFORM notify_zone(p_zone, p_device);
    -- Sharing stops: the link dies and every participant but the owner leaves with their key.
    DELETE FROM shares WHERE zone_row = p_zone;
    PERFORM notify_user(user_name, p_device) FROM participants WHERE zone_row = p_zone AND user_name <> p_user AND NOT removed;
    PERFORM lock_users(ARRAY(SELECT user_name FROM participants WHERE zone_row = p_zone AND user_name <> p_user
                                                                   AND NOT removed));
    v_pseq := next_seq();
    UPDATE participants SET removed = true, seq = v_pseq, device_id = p_device
     WHERE zone_row = p_zone AND user_name <> p_user AND NOT removed;
    DELETE FROM zone_keys WHERE zone_row = p_zone AND user_name <> p_user;
    -- They may keep the key they held: the owner makes a new one.
    IF FOUND THEN
        UPDATE zones SET rekey = true WHERE zone_row = p_zone;
    END IF;
END
$f$;

-- The share of a link's token: zone row, owner, zone name, share record row.
CREATE OR REPLACE FUNCTION ck.shared_zone(p_token text, OUT zone_row bigint, OUT owner text, OUT zone_name text,
    OUT share_row bigint)
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
BEGIN
    SELECT z.zone_row, z.owner, z.zone_name, r.record_row INTO zone_row, owner, zone_name, share_row
      FROM shares s JOIN zones z ON z.zone_row = s.zone_row
      JOIN records r ON r.zone_row = z.zone_row AND r.record_name = 'cloudkit.zoneshare' AND NOT r.deleted
     WHERE s.url_token = p_token AND NOT z.deleted;
    IF NOT FOUND THEN
        PERFORM fail(11, 'no share has this link');
    END IF;
END
$f$;

-- The caller's own place in a share someone else owns: 33 when never invited, 11 when removed.
CREATE OR REPLACE FUNCTION ck.invitation(p_zone bigint, p_user text) RETURNS ck.participants
LANGUAGE plpgsql STABLE SET search_path = ck, pg_temp AS $f$
DECLARE
    pr participants;
BEGIN
    SELECT * INTO pr FROM participants WHERE zone_row = p_zone AND user_name = p_user;
    IF NOT FOUND THEN
        PERFORM fail(33, 'not invited');
    END IF;
    IF pr.removed THEN
        PERFORM fail(11, 'no longer a participant');
    END IF;
    RETURN pr;
END
$f$;

-- The answers of an atomic batch that failed: the items that would have gone through carry
-- BatchRequestFailed, the failed ones their own error.
CREATE OR REPLACE FUNCTION ck.batch_failed(p_items jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE SET search_path = ck, pg_temp AS $f$
    SELECT coalesce(jsonb_agg(CASE WHEN x ? 'error' THEN x ELSE item_error(22) END ORDER BY n), '[]')
      FROM jsonb_array_elements(p_items) WITH ORDINALITY AS t(x, n)
$f$;

CREATE OR REPLACE FUNCTION ck.token_numbers(p_token text, p_prefix text, p_count integer) RETURNS bigint[]
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
    parts text[] := string_to_array(p_token, '.');
BEGIN
    IF array_length(parts, 1) IS DISTINCT FROM p_count + 1 OR parts[1] <> p_prefix
       OR EXISTS (SELECT FROM unnest(parts[2:]) x WHERE x !~ '^[0-9]{1,19}$' OR x::numeric > 9223372036854775807) THEN
        PERFORM fail(12, 'unreadable change token');
    END IF;
    RETURN parts[2:]::bigint[];
END
$f$;

-- The client settings of the store given to a login, for this database only.
CREATE OR REPLACE FUNCTION ck.apply_client_settings(p_login text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    s record;
BEGIN
    FOR s IN SELECT name, value FROM settings
              WHERE name IN ('lock_timeout', 'statement_timeout', 'idle_in_transaction_session_timeout') LOOP
        EXECUTE format('ALTER ROLE %I IN DATABASE %I SET %s = %L', p_login, current_database(), s.name, s.value);
    END LOOP;
END
$f$;

-- The API: one function per backend call, jsonb in and out ---------------------------------

-- Also the device's channels, which only its own login learns.
CREATE OR REPLACE FUNCTION ck_api.account_status(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text;
    v_login_user text;
BEGIN
    PERFORM check_schema();
    v_user := bound_user(p ->> 'device');
    SELECT user_name INTO v_login_user FROM users WHERE login = session_user;
    RETURN jsonb_strip_nulls(jsonb_build_object(
        'available', v_user IS NOT NULL, 'user', v_user,
        'channel', CASE WHEN v_login_user IS NOT NULL AND coalesce(p ->> 'device', '') <> ''
                        THEN channel(v_login_user, p ->> 'device') END,
        'deviceChannel', CASE WHEN v_login_user IS NOT NULL AND coalesce(p ->> 'device', '') <> ''
                              THEN device_channel(p ->> 'device') END));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.fetch_record(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    a record;
    s records;
BEGIN
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, p ->> 'scope');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    SELECT * INTO s FROM records WHERE zone_row = a.zone_row AND record_name = p ->> 'name';
    IF NOT FOUND OR s.deleted THEN
        PERFORM fail(11);
    END IF;
    RETURN jsonb_build_object('record', record_json(s.record_row, v_user), 'key', key_json(a.zone_row, a.owner, v_user));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.modify_records(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_device text := p ->> 'device';
    v_user text := caller(v_device);
    v_scope text := p ->> 'scope';
    v_policy integer := coalesce((p ->> 'policy')::integer, 0);
    v_atomic boolean := coalesce((p ->> 'atomically')::boolean, false);
    -- Zone (as named, its jsonb text) → what the caller may do there and the call's number for it.
    v_zones jsonb := '{}';
    v_rows bigint[] := '{}';
    -- The zones written and how much their live records grow by in this call, side by side.
    v_sized bigint[] := '{}';
    v_grown bigint[] := '{}';
    v_at integer;
    -- Answers gather in arrays, which grow in place; a jsonb value would be copied whole per item.
    v_saves jsonb[] := '{}';
    v_deletes jsonb[] := '{}';
    v_answers jsonb;
    v_failed boolean := false;
    v_written bigint[] := '{}';
    r jsonb;
    z jsonb;
    a record;
    v_zone jsonb;
    v_row bigint;
    v_seq bigint;
    s records;
    v_live boolean;
    v_tag text;
    v_plain jsonb;
    v_encrypted jsonb;
    v_bytes bigint;
    v_grows bigint;
    v_version integer;
    v_merged boolean;
    v_record_version integer;
    v_out jsonb;
    -- A client that keeps what it sent asks for the change tags alone: a record written as sent
    -- is then answered without its fields, which would double what a save carries back.
    v_tags_only boolean := p ->> 'answer' = 'tags';
BEGIN
    IF jsonb_array_length(coalesce(p -> 'saving', '[]')) + jsonb_array_length(coalesce(p -> 'deleting', '[]')) > 400 THEN
        PERFORM fail(12, 'at most 400 records a call');
    END IF;
    -- The zones first, locked in one order; what the caller may do there is read after the
    -- locks, which every change of it takes too.
    FOR z IN SELECT DISTINCT x -> 'zone' FROM (SELECT jsonb_array_elements(coalesce(p -> 'saving', '[]')) x
                                               UNION ALL SELECT jsonb_array_elements(coalesce(p -> 'deleting', '[]'))) i LOOP
        SELECT * INTO a FROM visible_zone(z, v_user, v_scope);
        IF a.zone_row IS NOT NULL THEN
            v_rows := v_rows || a.zone_row;
        END IF;
    END LOOP;
    PERFORM lock_zones(v_rows);
    FOR z IN SELECT DISTINCT x -> 'zone' FROM (SELECT jsonb_array_elements(coalesce(p -> 'saving', '[]')) x
                                               UNION ALL SELECT jsonb_array_elements(coalesce(p -> 'deleting', '[]'))) i LOOP
        SELECT * INTO a FROM visible_zone(z, v_user, v_scope);
        IF a.zone_row IS NOT NULL THEN
            v_zones := v_zones || jsonb_build_object(z::text, jsonb_build_object(
                'row', a.zone_row, 'isOwner', a.is_owner, 'canWrite', a.can_write, 'seq', next_seq(),
                'bytes', (SELECT bytes FROM zones WHERE zone_row = a.zone_row)));
            IF NOT a.zone_row = ANY (v_sized) THEN
                v_sized := v_sized || a.zone_row;
                v_grown := v_grown || 0::bigint;
            END IF;
        END IF;
    END LOOP;

    BEGIN
        FOR r IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'saving', '[]')) LOOP
            v_zone := v_zones -> ((r -> 'zone')::text);
            v_row := (v_zone ->> 'row')::bigint;
            v_seq := (v_zone ->> 'seq')::bigint;
            IF v_zone IS NULL THEN
                v_out := item_error(26);
            ELSIF coalesce(r ->> 'name', '') = '' OR coalesce(r ->> 'type', '') = '' THEN
                v_out := item_error(12, 'a record needs a name and a type');
            ELSIF r ->> 'name' = 'cloudkit.zoneshare' OR r ->> 'type' = 'cloudkit.share' THEN
                v_out := save_share(v_row, (v_zone ->> 'isOwner')::boolean, r, v_policy, v_user, v_device, v_seq);
            ELSIF NOT (v_zone ->> 'canWrite')::boolean THEN
                v_out := item_error(10, 'read-only participant');
            ELSE
                SELECT * INTO s FROM records WHERE zone_row = v_row AND record_name = r ->> 'name';
                v_live := FOUND AND NOT s.deleted;
                v_tag := r ->> 'tag';
                v_plain := coalesce(r -> 'plain', '{}');
                v_encrypted := coalesce(r -> 'encrypted', '{}');
                v_out := NULL;
                v_version := (SELECT key_version FROM zones WHERE zone_row = v_row);
                IF v_live AND s.record_type <> r ->> 'type' THEN
                    v_out := item_error(12, 'the record type is fixed at creation');
                ELSIF v_encrypted <> '{}' AND coalesce((r ->> 'keyVersion')::integer, 1) <> v_version THEN
                    -- Sealed with a key a removed member held: the writer fetches the newest and tries again.
                    v_out := item_error(23, 'the zone has a newer key');
                ELSIF v_policy = 0 THEN
                    v_out := stale_tag(s, v_live, v_tag, v_user);
                ELSIF v_live THEN
                    v_plain := merge_changed(s.plain_fields, v_plain, r -> 'changedPlain');
                    v_encrypted := merge_changed(s.encrypted_fields, v_encrypted, r -> 'changedEncrypted');
                END IF;
                IF v_out IS NULL THEN
                    v_bytes := fields_bytes(v_plain, v_encrypted);
                    v_grows := v_bytes - CASE WHEN v_live THEN fields_bytes(s.plain_fields, s.encrypted_fields) ELSE 0 END;
                    v_at := array_position(v_sized, v_row);
                    v_out := over_limits(v_bytes, (v_zone ->> 'bytes')::bigint + v_grown[v_at], v_grows);
                END IF;
                IF v_out IS NULL THEN
                    -- Written here rather than through write_record: a call per record costs
                    -- as much as the write itself.
                    v_merged := v_live AND v_policy <> 0;
                    v_record_version := written_key_version(r, v_encrypted, v_merged, s.encrypted_fields,
                                                            coalesce(s.key_version, 1), v_version);
                    IF s.record_row IS NOT NULL THEN
                        UPDATE records SET record_type = r ->> 'type', deleted = false, plain_fields = v_plain,
                               encrypted_fields = v_encrypted, modified_by = v_user, device_id = v_device, seq = v_seq,
                               key_version = v_record_version
                         WHERE record_row = s.record_row;
                    ELSE
                        INSERT INTO records (zone_row, record_name, record_type, plain_fields, encrypted_fields, modified_by,
                                             device_id, seq, key_version)
                        VALUES (v_row, r ->> 'name', r ->> 'type', v_plain, v_encrypted, v_user, v_device, v_seq,
                                v_record_version);
                    END IF;
                    v_grown[v_at] := v_grown[v_at] + v_grows;
                    IF NOT v_row = ANY (v_written) THEN
                        v_written := v_written || v_row;
                    END IF;
                    IF v_tags_only AND NOT v_merged THEN
                        v_out := jsonb_build_object('record', jsonb_build_object(
                            'name', r ->> 'name', 'type', r ->> 'type', 'tag', v_seq::text, 'by', '__defaultOwner__'),
                            'asSent', true);
                    ELSE
                        v_out := jsonb_build_object('record', jsonb_build_object(
                            'name', r ->> 'name', 'type', r ->> 'type', 'tag', v_seq::text, 'by', '__defaultOwner__',
                            'plain', v_plain, 'encrypted', v_encrypted));
                    END IF;
                END IF;
            END IF;
            v_failed := v_failed OR v_out ? 'error';
            v_saves := v_saves || v_out;
        END LOOP;
        -- Once a zone: one notification a reader is all a transaction delivers anyway.
        PERFORM notify_zone(w, v_device) FROM unnest(v_written) w;

        FOR r IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'deleting', '[]')) LOOP
            v_zone := v_zones -> ((r -> 'zone')::text);
            v_row := (v_zone ->> 'row')::bigint;
            v_seq := (v_zone ->> 'seq')::bigint;
            IF v_zone IS NULL THEN
                v_out := item_error(26);
            ELSIF r ->> 'name' = 'cloudkit.zoneshare' THEN
                IF NOT (v_zone ->> 'isOwner')::boolean THEN
                    v_out := item_error(10, 'only the owner deletes the share');
                ELSE
                    PERFORM delete_share(v_row, v_user, v_device, v_seq);
                    v_out := '{}';
                END IF;
            ELSIF NOT (v_zone ->> 'canWrite')::boolean THEN
                v_out := item_error(10, 'read-only participant');
            ELSE
                SELECT * INTO s FROM records WHERE zone_row = v_row AND record_name = r ->> 'name' AND NOT deleted;
                IF FOUND THEN
                    UPDATE records SET deleted = true, plain_fields = NULL, encrypted_fields = NULL, modified_by = v_user,
                           device_id = v_device, seq = v_seq
                     WHERE record_row = s.record_row;
                    v_at := array_position(v_sized, v_row);
                    v_grown[v_at] := v_grown[v_at] - fields_bytes(s.plain_fields, s.encrypted_fields);
                    PERFORM notify_zone(v_row, v_device);
                END IF;
                v_out := '{}';
            END IF;
            v_failed := v_failed OR v_out ? 'error';
            v_deletes := v_deletes || v_out;
        END LOOP;

        UPDATE zones z SET bytes = z.bytes + g.grown FROM unnest(v_sized, v_grown) AS g(zone_row, grown)
         WHERE z.zone_row = g.zone_row AND g.grown <> 0;

        IF v_atomic AND v_failed THEN
            RAISE EXCEPTION USING ERRCODE = 'CK022';
        END IF;
    EXCEPTION WHEN SQLSTATE 'CK022' THEN
        -- All or nothing: everything above is undone, notifications included; the items that
        -- would have gone through carry BatchRequestFailed.
        v_answers := jsonb_build_object('saves', batch_failed(to_jsonb(v_saves)), 'deletes', batch_failed(to_jsonb(v_deletes)));
    END;
    RETURN coalesce(v_answers, jsonb_build_object('saves', to_jsonb(v_saves), 'deletes', to_jsonb(v_deletes)));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.modify_zones(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_device text := p ->> 'device';
    v_user text := caller(v_device);
    v_scope text := p ->> 'scope';
    v_seq bigint;
    v_saves jsonb := '[]';
    z jsonb;
    a record;
    v_owner text;
    v_row bigint;
BEGIN
    -- Zones before users: the zones this call deletes or leaves, then the owner's zone list.
    PERFORM lock_zones(ARRAY(SELECT (visible_zone(d.zone, v_user, v_scope)).zone_row
                               FROM jsonb_array_elements(coalesce(p -> 'deleting', '[]')) AS d(zone)));
    IF jsonb_array_length(coalesce(p -> 'saving', '[]')) > 0 THEN
        PERFORM lock_users(ARRAY[v_user]);
        v_seq := next_seq();
    END IF;
    FOR z IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'saving', '[]')) LOOP
        v_owner := z ->> 'owner';
        IF v_scope = 'shared' OR NOT (v_owner = '__defaultOwner__' OR v_owner = v_user) THEN
            v_saves := v_saves || jsonb_build_array(item_error(10));
        ELSIF coalesce(z ->> 'name', '') = '' THEN
            v_saves := v_saves || jsonb_build_array(item_error(12));
        ELSIF EXISTS (SELECT FROM zones WHERE owner = v_user AND zone_name = z ->> 'name' AND NOT deleted) THEN
            -- A live zone of that name stays as it is, key included.
            v_saves := v_saves || jsonb_build_array('{}'::jsonb);
        ELSIF coalesce(z ->> 'wrap', '') = '' THEN
            v_saves := v_saves || jsonb_build_array(item_error(9, 'a new zone needs its key'));
        ELSE
            INSERT INTO zones (owner, zone_name, seq, device_id) VALUES (v_user, z ->> 'name', v_seq, v_device)
                RETURNING zone_row INTO v_row;
            INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key)
            VALUES (v_row, v_user, 1, decode(z ->> 'wrap', 'base64'));
            PERFORM notify_user(v_user, v_device);
            v_saves := v_saves || jsonb_build_array('{}'::jsonb);
        END IF;
    END LOOP;
    FOR z IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'deleting', '[]')) LOOP
        SELECT * INTO a FROM visible_zone(z, v_user, v_scope);
        IF a.zone_row IS NOT NULL THEN
            IF v_scope = 'private' THEN
                PERFORM delete_zone_row(a.zone_row, v_device);
            ELSE
                -- Leaving: only the caller's participation ends, and the owner sees the share change.
                PERFORM lock_zones(ARRAY[a.zone_row]);
                PERFORM lock_users(ARRAY[v_user]);
                v_seq := next_seq();
                PERFORM end_participation(a.zone_row, v_user, v_seq, v_device);
                PERFORM touch_share(a.zone_row, v_seq, v_device);
                PERFORM notify_zone(a.zone_row, v_device);
            END IF;
        END IF;
    END LOOP;
    RETURN jsonb_build_object('saves', v_saves);
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.zone_keys(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    z jsonb;
    a record;
    v_keys jsonb := '[]';
BEGIN
    FOR z IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'zones', '[]')) LOOP
        SELECT * INTO a FROM visible_zone(z, v_user, p ->> 'scope');
        IF a.zone_row IS NOT NULL THEN
            v_keys := v_keys || jsonb_build_array(jsonb_build_object('zone', z, 'key', key_json(a.zone_row, a.owner, v_user)));
        END IF;
    END LOOP;
    RETURN jsonb_build_object('keys', v_keys);
END
$f$;

-- The zones whose presence changed for the caller: the private database's own zones (made or
-- deleted), the shared database's accepted participations (accepted, ended, or their zone
-- deleted). A zone's records come through its own feed, which the engine reads for every zone
-- it knows. The end of the feed is the caller's newest such change, never a later number: a
-- change under way holds the lock and takes its number after every one committed.
CREATE OR REPLACE FUNCTION ck_api.database_changes(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    v_token text := coalesce(p ->> 'token', '');
    n bigint[];
    v_live_only boolean := true;
    v_seq bigint := 0;
    v_row bigint := 0;
    v_found jsonb;
    v_more boolean;
    v_last jsonb;
    v_end bigint;
    v_mods jsonb := '[]';
    v_dels jsonb := '[]';
BEGIN
    IF v_token <> '' THEN
        n := token_numbers(v_token, 'd1', 3);
        v_live_only := n[1] <> 0;
        v_seq := n[2];
        v_row := n[3];
    END IF;
    IF p ->> 'scope' = 'private' THEN
        SELECT coalesce(jsonb_agg(jsonb_build_object('row', zone_row, 'name', zone_name, 'owner', '__defaultOwner__',
                                                     'gone', deleted, 'seq', seq) ORDER BY seq, zone_row), '[]')
          INTO v_found FROM (SELECT * FROM zones WHERE owner = v_user AND (seq, zone_row) > (v_seq, v_row)
                                AND (NOT v_live_only OR NOT deleted) ORDER BY seq, zone_row LIMIT 201) z;
        SELECT coalesce(max(seq), 0) INTO v_end FROM zones WHERE owner = v_user;
    ELSE
        SELECT coalesce(jsonb_agg(jsonb_build_object('row', zone_row, 'name', zone_name, 'owner', owner, 'gone', gone,
                                                     'seq', seq) ORDER BY seq, zone_row), '[]')
          INTO v_found FROM (
            SELECT z.zone_row, z.zone_name, z.owner, (p2.removed OR z.deleted) AS gone, p2.seq
              FROM participants p2 JOIN zones z ON z.zone_row = p2.zone_row
             WHERE p2.user_name = v_user AND z.owner <> v_user AND p2.acceptance = 2
               AND (p2.seq, z.zone_row) > (v_seq, v_row) AND (NOT v_live_only OR NOT (p2.removed OR z.deleted))
             ORDER BY p2.seq, z.zone_row LIMIT 201) f;
        SELECT coalesce(max(seq), 0) INTO v_end FROM participants WHERE user_name = v_user;
    END IF;
    v_more := jsonb_array_length(v_found) > 200;
    IF v_more THEN
        v_found := v_found - 200;
        v_last := v_found -> 199;
        v_token := format('d1.%s.%s.%s', CASE WHEN v_live_only THEN 1 ELSE 0 END, v_last ->> 'seq', v_last ->> 'row');
    ELSE
        v_token := format('d1.0.%s.%s', greatest(v_end, v_seq), 9223372036854775807);
    END IF;
    -- A zone deleted and made again within one page shows once, as its latest row says.
    SELECT coalesce(jsonb_agg(jsonb_build_object('name', x ->> 'name', 'owner', x ->> 'owner') ORDER BY n2)
                    FILTER (WHERE NOT (x ->> 'gone')::boolean), '[]'),
           coalesce(jsonb_agg(jsonb_build_object('name', x ->> 'name', 'owner', x ->> 'owner') ORDER BY n2)
                    FILTER (WHERE (x ->> 'gone')::boolean), '[]')
      INTO v_mods, v_dels
      FROM (SELECT DISTINCT ON (x ->> 'name', x ->> 'owner') x, n2 FROM jsonb_array_elements(v_found)
                WITH ORDINALITY AS t(x, n2) ORDER BY x ->> 'name', x ->> 'owner', n2 DESC) latest;
    RETURN jsonb_build_object('modifications', v_mods, 'deletions', v_dels, 'token', v_token, 'more', v_more);
END
$f$;

-- A page answers json: a page of records is large, and its text is made once (see stored_json).
-- A page holds at most 200 records and stops once it holds `page_bytes` of fields. Its end is
-- the zone's newest change, never a later number (see database_changes).
-- The page's records are read in feed order from the feed's index, never by collecting the
-- rest of the zone and sorting it: without statistics (a zone just filled) the planner takes
-- the rest for a few rows and would, for every page.
CREATE OR REPLACE FUNCTION ck_api.record_zone_changes(p jsonb) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp SET enable_bitmapscan = off AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    v_token text := coalesce(p ->> 'token', '');
    a record;
    n bigint[];
    v_live_only boolean := true;
    v_seq bigint := 0;
    v_row bigint := 0;
    v_rows bigint[];
    v_found integer;
    v_more boolean;
    v_last records;
    v_end bigint;
    v_page bigint := setting('page_bytes')::bigint;
    v_mods json;
    v_dels json;
BEGIN
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, p ->> 'scope');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    IF v_token <> '' THEN
        n := token_numbers(v_token, 'z1', 4);
        -- A token of an earlier zone of that name reads this zone from its start.
        IF n[1] = a.zone_row THEN
            v_live_only := n[2] <> 0;
            v_seq := n[3];
            v_row := n[4];
        END IF;
    END IF;
    SELECT coalesce(array_agg(record_row ORDER BY seq, record_row) FILTER (WHERE k <= 200 AND before < v_page), '{}'),
           count(*)
      INTO v_rows, v_found FROM (
        SELECT record_row, seq, row_number() OVER w AS k, coalesce(sum(b) OVER w, 0) - b AS before
          FROM (SELECT record_row, seq, fields_bytes(plain_fields, encrypted_fields) AS b
                  FROM records WHERE zone_row = a.zone_row AND (seq, record_row) > (v_seq, v_row)
                   AND (NOT v_live_only OR NOT deleted)
                 ORDER BY seq, record_row LIMIT 201) f
        WINDOW w AS (ORDER BY seq, record_row)) q;
    v_more := v_found > coalesce(array_length(v_rows, 1), 0);
    IF v_more THEN
        SELECT * INTO v_last FROM records WHERE record_row = v_rows[array_length(v_rows, 1)];
    END IF;
    -- The page in one query: only a share needs the slower whole form.
    SELECT coalesce(json_agg(CASE WHEN is_share(r) THEN record_json(r.record_row, v_user)::json ELSE stored_json(r, v_user) END
                             ORDER BY x.n) FILTER (WHERE NOT r.deleted), '[]'),
           coalesce(json_agg(json_build_object('name', r.record_name, 'type', r.record_type) ORDER BY x.n)
                    FILTER (WHERE r.deleted), '[]')
      INTO v_mods, v_dels
      FROM unnest(v_rows) WITH ORDINALITY AS x(record_row, n) JOIN records r ON r.record_row = x.record_row;
    IF v_more THEN
        v_token := format('z1.%s.%s.%s.%s', a.zone_row, CASE WHEN v_live_only THEN 1 ELSE 0 END, v_last.seq,
                          v_last.record_row);
    ELSE
        SELECT coalesce(max(seq), 0) INTO v_end FROM records WHERE zone_row = a.zone_row;
        v_token := format('z1.%s.0.%s.%s', a.zone_row, greatest(v_end, v_seq), 9223372036854775807);
    END IF;
    RETURN json_build_object('modifications', v_mods, 'deletions', v_dels, 'token', v_token, 'more', v_more,
                             'key', key_json(a.zone_row, a.owner, v_user),
                             -- The owner's last page tells whether a new key is due or records
                             -- wait to be sealed again.
                             'reseal', a.is_owner AND NOT v_more AND (
                                 (SELECT rekey FROM zones WHERE zone_row = a.zone_row) OR EXISTS (
                                 SELECT FROM records r JOIN zones z ON z.zone_row = r.zone_row
                                  WHERE r.zone_row = a.zone_row AND z.key_version > 1 AND is_stale(r, z.key_version))));
END
$f$;

-- The owner's records still sealed with an earlier key than the zone's newest, as stored.
CREATE OR REPLACE FUNCTION ck_api.stale_records(p jsonb) RETURNS json
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    a record;
    v_version integer;
BEGIN
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, 'private');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    SELECT key_version INTO v_version FROM zones WHERE zone_row = a.zone_row;
    RETURN json_build_object(
        'records', (SELECT coalesce(json_agg(stored_json(r, v_user) ORDER BY r.record_row), '[]') FROM records r
                     WHERE r.record_row IN (SELECT x.record_row FROM records x
                                             WHERE x.zone_row = a.zone_row AND is_stale(x, v_version) ORDER BY x.record_row
                                             LIMIT least(greatest(coalesce((p ->> 'limit')::integer, 200), 1), 400))),
        'key', key_json(a.zone_row, a.owner, v_user));
END
$f$;

-- The owner's: when someone stopped reading the zone since its newest key was made, everyone
-- else who reads it, with their account public keys, to wrap a new key for; null otherwise.
CREATE OR REPLACE FUNCTION ck_api.due_key_readers(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    a record;
BEGIN
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, 'private');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    IF NOT (SELECT rekey FROM zones WHERE zone_row = a.zone_row) THEN
        RETURN jsonb_build_object('readers', NULL);
    END IF;
    RETURN jsonb_build_object('readers', (
        SELECT coalesce(jsonb_object_agg(x.user_name, encode(coalesce(u.account_public_key, ''), 'base64')), '{}')
          FROM participants x JOIN users u ON u.user_name = x.user_name
         WHERE x.zone_row = a.zone_row AND NOT x.removed AND x.user_name <> v_user));
END
$f$;

-- The owner's new zone key, one version past the newest, wrapped for everyone who reads the
-- zone (the owner's wrap under '__defaultOwner__').
CREATE OR REPLACE FUNCTION ck_api.rotate_zone_key(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    a record;
    v_version integer;
    v_wraps jsonb;
    v_readers text[];
BEGIN
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, 'private');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    PERFORM lock_zones(ARRAY[a.zone_row]);
    SELECT key_version INTO v_version FROM zones WHERE zone_row = a.zone_row;
    IF coalesce((p ->> 'version')::integer, 0) <> v_version + 1 THEN
        PERFORM fail(23, 'the zone has a newer key');
    END IF;
    IF jsonb_typeof(p -> 'wraps') IS DISTINCT FROM 'object' THEN
        PERFORM fail(12);
    END IF;
    SELECT coalesce(jsonb_object_agg(store_name(e.key, v_user), e.value), '{}') INTO v_wraps
      FROM jsonb_each_text(p -> 'wraps') e;
    SELECT array_agg(user_name) INTO v_readers FROM (
        SELECT v_user AS user_name
        UNION SELECT user_name FROM participants WHERE zone_row = a.zone_row AND NOT removed) q;
    IF EXISTS (SELECT FROM unnest(v_readers) u WHERE coalesce(v_wraps ->> u, '') = '') THEN
        PERFORM fail(9, 'the new zone key lacks a wrap');
    END IF;
    INSERT INTO zone_keys (zone_row, user_name, version, wrapped_key)
    SELECT a.zone_row, u, v_version + 1, decode(v_wraps ->> u, 'base64') FROM unnest(v_readers) u;
    UPDATE zones SET key_version = v_version + 1, rekey = false WHERE zone_row = a.zone_row;
    RETURN '{}'::jsonb;
END
$f$;

-- The owner's records sealed again with the zone's newest key. A record changed since it was
-- read, or sealed with another key, is left as it is. No row takes a new number: the values
-- are the same, so nobody fetches them again.
CREATE OR REPLACE FUNCTION ck_api.reseal_records(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    a record;
    v_version integer;
    v_written integer := 0;
    v_grown bigint := 0;
    r jsonb;
    s records;
BEGIN
    IF jsonb_array_length(coalesce(p -> 'records', '[]')) > 400 THEN
        PERFORM fail(12, 'at most 400 records a call');
    END IF;
    SELECT * INTO a FROM visible_zone(p -> 'zone', v_user, 'private');
    IF a.zone_row IS NULL THEN
        PERFORM fail(26);
    END IF;
    PERFORM lock_zones(ARRAY[a.zone_row]);
    SELECT key_version INTO v_version FROM zones WHERE zone_row = a.zone_row;
    FOR r IN SELECT * FROM jsonb_array_elements(coalesce(p -> 'records', '[]')) LOOP
        SELECT * INTO s FROM records WHERE zone_row = a.zone_row AND record_name = r ->> 'name';
        CONTINUE WHEN NOT FOUND OR s.deleted OR s.key_version >= v_version OR s.seq::text IS DISTINCT FROM r ->> 'tag'
                      OR coalesce((r ->> 'keyVersion')::integer, 0) <> v_version
                      OR jsonb_typeof(r -> 'encrypted') IS DISTINCT FROM 'object'
                      OR (SELECT array_agg(k ORDER BY k) FROM jsonb_object_keys(r -> 'encrypted') k)
                         IS DISTINCT FROM (SELECT array_agg(k ORDER BY k) FROM jsonb_object_keys(s.encrypted_fields) k);
        UPDATE records SET encrypted_fields = r -> 'encrypted', key_version = v_version WHERE record_row = s.record_row;
        v_grown := v_grown + fields_bytes(s.plain_fields, r -> 'encrypted') - fields_bytes(s.plain_fields, s.encrypted_fields);
        v_written := v_written + 1;
    END LOOP;
    UPDATE zones SET bytes = bytes + v_grown WHERE zone_row = a.zone_row AND v_grown <> 0;
    RETURN jsonb_build_object('written', v_written);
END
$f$;

-- One contact a call, and a few calls a minute per login: the directory cannot be read out.
CREATE OR REPLACE FUNCTION ck_api.look_up_participant(p jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    v_email text := btrim(coalesce(p ->> 'email', ''), E' \t\n\r\f\v');
    v_raw text := btrim(coalesce(p ->> 'phone', ''), E' \t\n\r\f\v');
    v_phone text := '';
    v_used integer;
    u users;
BEGIN
    -- A refused call undoes its own count, so the budget stays spent until the minute is over.
    INSERT INTO lookup_budget AS b (user_name, window_start, used) VALUES (v_user, clock_timestamp(), 1)
        ON CONFLICT (user_name) DO UPDATE
       SET window_start = CASE WHEN b.window_start < clock_timestamp() - interval '1 minute'
                               THEN clock_timestamp() ELSE b.window_start END,
           used = CASE WHEN b.window_start < clock_timestamp() - interval '1 minute' THEN 1 ELSE b.used + 1 END
    RETURNING used INTO v_used;
    IF v_used > setting('lookups_per_minute')::integer THEN
        PERFORM fail(7, 'too many look-ups; try again in a minute');
    END IF;
    IF v_email = '' THEN
        v_phone := CASE WHEN left(v_raw, 1) = '+' THEN '+' ELSE '' END || regexp_replace(v_raw, '[^0-9]', '', 'g');
    END IF;
    -- Only someone who can open a zone key can be given one.
    IF v_email <> '' THEN
        SELECT * INTO u FROM users WHERE lower(email) = lower(v_email) AND account_public_key IS NOT NULL;
    ELSIF v_phone <> '' AND v_phone <> '+' THEN
        SELECT * INTO u FROM users WHERE phone = v_phone AND account_public_key IS NOT NULL;
    END IF;
    IF u.user_name IS NULL THEN
        PERFORM fail(11, 'nobody with a published key has this contact');
    END IF;
    RETURN jsonb_strip_nulls(jsonb_build_object('user', seen(u.user_name, v_user), 'given', u.given_name,
        'family', u.family_name, 'email', nullif(v_email, ''), 'phone', CASE WHEN v_email = '' THEN v_phone END,
        'publicKey', encode(u.account_public_key, 'base64')));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.share_metadata(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    z record;
    pr participants;
    v_meta jsonb;
BEGIN
    SELECT * INTO z FROM shared_zone(p ->> 'token');
    IF z.owner = v_user THEN
        v_meta := jsonb_build_object('role', 1, 'status', 2, 'permission', 3);
    ELSE
        pr := invitation(z.zone_row, v_user);
        v_meta := jsonb_build_object('role', pr.role, 'status', pr.acceptance, 'permission', pr.permission);
    END IF;
    RETURN v_meta || jsonb_build_object('owner', z.owner, 'zone', z.zone_name, 'share', record_json(z.share_row, v_user));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.accept_share(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_device text := p ->> 'device';
    v_user text := caller(v_device);
    z record;
    pr participants;
    v_seq bigint;
BEGIN
    SELECT * INTO z FROM shared_zone(p ->> 'token');
    IF z.owner <> v_user THEN
        pr := invitation(z.zone_row, v_user);
        -- Accepting again changes nothing.
        IF pr.acceptance <> 2 THEN
            PERFORM lock_zones(ARRAY[z.zone_row]);
            PERFORM lock_users(ARRAY[v_user]);
            v_seq := next_seq();
            UPDATE participants SET acceptance = 2, seq = v_seq, device_id = v_device
             WHERE zone_row = z.zone_row AND user_name = v_user AND NOT removed;
            PERFORM touch_share(z.zone_row, v_seq, v_device);
            PERFORM notify_zone(z.zone_row, v_device);
        END IF;
    END IF;
    RETURN jsonb_build_object('owner', z.owner, 'zone', z.zone_name, 'share', record_json(z.share_row, v_user));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.publish_account_key(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
BEGIN
    UPDATE users SET account_public_key = decode(p ->> 'key', 'base64')
     WHERE user_name = v_user AND account_public_key IS NULL;
    RETURN jsonb_build_object('key', (SELECT encode(account_public_key, 'base64') FROM users WHERE user_name = v_user));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.account_info(p jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
    u users;
BEGIN
    SELECT * INTO u FROM users WHERE user_name = v_user;
    RETURN jsonb_strip_nulls(jsonb_build_object('user', u.user_name, 'given', u.given_name, 'family', u.family_name,
        'email', u.email, 'phone', u.phone, 'publicKey', encode(u.account_public_key, 'base64'),
        'escrow', encode(u.escrow, 'base64'), 'escrowKeyID', u.escrow_key_id));
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.publish_escrow(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_user text := caller(p ->> 'device');
BEGIN
    IF coalesce(p ->> 'sealed', '') = '' THEN
        PERFORM fail(12, 'an empty escrow');
    END IF;
    UPDATE users SET escrow = decode(p ->> 'sealed', 'base64'), escrow_key_id = coalesce(p ->> 'keyID', '')
     WHERE user_name = v_user;
    RETURN '{}';
END
$f$;

-- Signing in on a device: binds it to the login's user. Bindings are per login, so a device ID
-- another login uses, or used before signing out, is never taken from it.
CREATE OR REPLACE FUNCTION ck_api.bind_device(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_device text := coalesce(p ->> 'device', '');
    v_user text;
BEGIN
    PERFORM check_schema();
    SELECT user_name INTO v_user FROM users WHERE login = session_user;
    IF v_user IS NULL THEN
        PERFORM fail(9, 'this login has no account');
    END IF;
    IF v_device = '' THEN
        PERFORM fail(12, 'no device ID');
    END IF;
    INSERT INTO devices AS d (device_id, user_name, label, seq, bound)
    VALUES (v_device, v_user, coalesce(p ->> 'label', ''), next_seq(), true)
        ON CONFLICT (device_id, user_name) DO UPDATE SET bound = true, seq = excluded.seq WHERE NOT d.bound;
    IF FOUND THEN
        PERFORM notify_device(v_device);
    END IF;
    RETURN jsonb_build_object('user', v_user);
END
$f$;

CREATE OR REPLACE FUNCTION ck_api.unbind_device(p jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = ck, pg_temp AS $f$
DECLARE
    v_device text := p ->> 'device';
    v_user text := caller(v_device);
BEGIN
    UPDATE devices SET bound = false, seq = next_seq() WHERE device_id = v_device AND user_name = v_user;
    PERFORM notify_device(v_device);
    RETURN '{}';
END
$f$;

-- Administration: the operator's own connection only ---------------------------------------

CREATE OR REPLACE FUNCTION ck_admin.create_user(p jsonb) RETURNS text
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_login text := p ->> 'login';
    v_email text := nullif(btrim(coalesce(p ->> 'email', ''), E' \t\n\r\f\v'), '');
    v_phone text := nullif(p ->> 'phone', '');
    v_name text;
BEGIN
    IF v_login !~ '^[a-z][a-z0-9_]{2,62}$' THEN
        PERFORM fail(12, 'a login is 3 to 63 lower-case letters, digits or _, starting with a letter');
    END IF;
    IF coalesce(p ->> 'verifier', '') !~ '^SCRAM-SHA-256\$' THEN
        PERFORM fail(12, 'a password verifier is needed');
    END IF;
    IF EXISTS (SELECT FROM pg_roles WHERE rolname = v_login) OR EXISTS (SELECT FROM users WHERE login = v_login) THEN
        PERFORM fail(12, 'this login exists');
    END IF;
    IF v_email IS NOT NULL AND EXISTS (SELECT FROM users WHERE lower(email) = lower(v_email)) THEN
        PERFORM fail(12, 'a user with this e-mail exists');
    END IF;
    IF v_phone IS NOT NULL AND EXISTS (SELECT FROM users WHERE phone = v_phone) THEN
        PERFORM fail(12, 'a user with this phone number exists');
    END IF;
    LOOP
        v_name := random_user_name();
        EXIT WHEN NOT EXISTS (SELECT FROM users WHERE user_name = v_name);
    END LOOP;
    EXECUTE format('CREATE ROLE %I LOGIN IN ROLE rovudova_user PASSWORD %L', v_login, p ->> 'verifier');
    PERFORM apply_client_settings(v_login);
    INSERT INTO users (user_name, login, given_name, family_name, email, phone)
    VALUES (v_name, v_login, coalesce(p ->> 'given', ''), coalesce(p ->> 'family', ''), v_email, v_phone);
    RETURN v_name;
END
$f$;

CREATE OR REPLACE FUNCTION ck_admin.delete_user(p_login text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_name text;
    v_seq bigint;
    z record;
BEGIN
    SELECT user_name INTO v_name FROM users WHERE login = p_login;
    IF v_name IS NULL THEN
        PERFORM fail(11, 'no such login');
    END IF;
    FOR z IN SELECT zone_row FROM zones WHERE owner = v_name AND NOT deleted ORDER BY zone_row LOOP
        PERFORM delete_zone_row(z.zone_row, '');
    END LOOP;
    FOR z IN SELECT zone_row FROM participants WHERE user_name = v_name AND NOT removed ORDER BY zone_row LOOP
        PERFORM lock_zones(ARRAY[z.zone_row]);
        PERFORM lock_users(ARRAY[v_name]);
        v_seq := next_seq();
        PERFORM end_participation(z.zone_row, v_name, v_seq, '');
        PERFORM touch_share(z.zone_row, v_seq, '');
        PERFORM notify_zone(z.zone_row, '');
    END LOOP;
    PERFORM notify_device(device_id) FROM devices WHERE user_name = v_name AND bound;
    UPDATE devices SET bound = false, seq = next_seq() WHERE user_name = v_name AND bound;
    -- The record stays, without its login, so names are never reused and old rows keep their author.
    UPDATE users SET login = NULL, email = NULL, phone = NULL, account_public_key = NULL, escrow = NULL,
           escrow_key_id = NULL WHERE user_name = v_name;
    DELETE FROM lookup_budget WHERE user_name = v_name;
    EXECUTE format('DROP ROLE IF EXISTS %I', p_login);
END
$f$;

-- Binds a device to a user for tools and tests: the device is then that user's alone.
CREATE OR REPLACE FUNCTION ck_admin.sign_in(p_device text, p_user text, p_label text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_seq bigint;
BEGIN
    IF coalesce(p_device, '') = '' THEN
        PERFORM fail(12, 'no device ID');
    END IF;
    IF NOT EXISTS (SELECT FROM users WHERE user_name = p_user) THEN
        PERFORM fail(11, 'no such user');
    END IF;
    v_seq := next_seq();
    UPDATE devices SET bound = false, seq = v_seq WHERE device_id = p_device AND user_name <> p_user AND bound;
    INSERT INTO devices AS d (device_id, user_name, label, seq, bound)
    VALUES (p_device, p_user, coalesce(p_label, ''), v_seq, true)
        ON CONFLICT (device_id, user_name) DO UPDATE SET bound = true,
           label = CASE WHEN excluded.label = '' THEN d.label ELSE excluded.label END, seq = excluded.seq;
    PERFORM notify_device(p_device);
END
$f$;

CREATE OR REPLACE FUNCTION ck_admin.sign_out(p_device text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
BEGIN
    IF NOT EXISTS (SELECT FROM devices WHERE device_id = p_device) THEN
        PERFORM fail(11, 'no such device');
    END IF;
    UPDATE devices SET bound = false, seq = next_seq() WHERE device_id = p_device AND bound;
    PERFORM notify_device(p_device);
END
$f$;

CREATE OR REPLACE FUNCTION ck_admin.delete_zone(p_user text, p_zone text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_row bigint;
BEGIN
    IF NOT EXISTS (SELECT FROM users WHERE user_name = p_user) THEN
        PERFORM fail(11, 'no such user');
    END IF;
    SELECT zone_row INTO v_row FROM zones WHERE owner = p_user AND zone_name = p_zone AND NOT deleted;
    IF v_row IS NULL THEN
        PERFORM fail(26, 'no such zone');
    END IF;
    -- Written by no device, so every device of the account hears of it.
    PERFORM delete_zone_row(v_row, '');
END
$f$;

-- Changes one of the store's settings; the time-outs reach every client login at its next
-- connection.
CREATE OR REPLACE FUNCTION ck_admin.set_setting(p_name text, p_value text) RETURNS void
LANGUAGE plpgsql SET search_path = ck, pg_temp AS $f$
DECLARE
    v_login text;
BEGIN
    IF NOT EXISTS (SELECT FROM settings WHERE name = p_name) THEN
        PERFORM fail(11, 'no such setting');
    END IF;
    IF p_name NOT IN ('lock_timeout', 'statement_timeout', 'idle_in_transaction_session_timeout')
       AND coalesce(p_value, '') !~ '^[1-9][0-9]{0,17}$' THEN
        PERFORM fail(12, 'this setting is a positive whole number');
    END IF;
    UPDATE settings SET value = p_value WHERE name = p_name;
    FOR v_login IN SELECT login FROM users u JOIN pg_roles r ON r.rolname = u.login LOOP
        PERFORM apply_client_settings(v_login);
    END LOOP;
END
$f$;

CREATE OR REPLACE FUNCTION ck_admin.dump() RETURNS jsonb
LANGUAGE sql STABLE SET search_path = ck, pg_temp AS $f$
    SELECT jsonb_build_object(
        'seq', (SELECT last_value FROM change_seq),
        'users', (SELECT coalesce(jsonb_agg(jsonb_build_object('name', user_name, 'login', login, 'given', given_name,
                      'family', family_name, 'email', email, 'phone', phone) ORDER BY user_name), '[]') FROM users),
        -- A device once, as the user it is bound to, or nobody.
        'devices', (SELECT coalesce(jsonb_agg(jsonb_build_object('device', device_id, 'label', label,
                                                                 'user', CASE WHEN bound THEN user_name END)
                                              ORDER BY device_id), '[]')
                      FROM (SELECT DISTINCT ON (device_id) * FROM devices ORDER BY device_id, bound DESC, seq DESC) d),
        'zones', (SELECT coalesce(jsonb_agg(jsonb_build_object(
                      'owner', z.owner, 'name', z.zone_name, 'deleted', z.deleted, 'seq', z.seq,
                      'records', (SELECT coalesce(jsonb_agg(jsonb_build_object('name', r.record_name, 'type', r.record_type,
                                      'tag', r.seq::text, 'deleted', r.deleted) ORDER BY r.record_name), '[]')
                                    FROM records r WHERE r.zone_row = z.zone_row),
                      'shared', EXISTS (SELECT FROM records r WHERE r.zone_row = z.zone_row
                                          AND r.record_name = 'cloudkit.zoneshare' AND NOT r.deleted),
                      'title', (SELECT r.plain_fields -> 'cloudkit.title' ->> 'text' FROM records r
                                 WHERE r.zone_row = z.zone_row AND r.record_name = 'cloudkit.zoneshare' AND NOT r.deleted),
                      'participants', (SELECT coalesce(jsonb_agg(jsonb_build_object('user', p.user_name,
                                           'given', u.given_name, 'family', u.family_name, 'role', p.role,
                                           'permission', p.permission,
                                           'status', CASE WHEN p.removed THEN 3 ELSE p.acceptance END)
                                           ORDER BY p.role <> 1, p.added), '[]')
                                         FROM participants p JOIN users u ON u.user_name = p.user_name
                                        WHERE p.zone_row = z.zone_row))
                      ORDER BY z.owner, z.zone_name, z.zone_row), '[]') FROM zones z))
$f$;

-- Client logins of a version-1 store get the time-outs too.
DO $do$
DECLARE
    v_login text;
BEGIN
    FOR v_login IN SELECT login FROM ck.users u JOIN pg_roles r ON r.rolname = u.login LOOP
        PERFORM ck.apply_client_settings(v_login);
    END LOOP;
END
$do$;

-- Privileges: clients reach the data only through ck_api -------------------------------------
REVOKE ALL ON ALL TABLES IN SCHEMA ck FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA ck FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA ck, ck_api, ck_admin FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA ck, ck_api, ck_admin REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

-- The owner role owns the schemas, tables, sequences and functions (the extension's stay its
-- own), so the API's functions run with no more than the store's rights.
DO $do$
DECLARE
    o record;
BEGIN
    FOR o IN SELECT c.oid::regclass AS name, c.relkind FROM pg_class c
              WHERE c.relnamespace = 'ck'::regnamespace AND c.relkind IN ('r', 'S')
                AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                                          AND d.deptype IN ('e', 'a', 'i')) LOOP
        EXECUTE format('ALTER %s %s OWNER TO rovudova_owner', CASE o.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, o.name);
    END LOOP;
    FOR o IN SELECT p.oid::regprocedure AS name FROM pg_proc p
              WHERE p.pronamespace IN ('ck'::regnamespace, 'ck_api'::regnamespace, 'ck_admin'::regnamespace)
                AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                                          AND d.deptype = 'e') LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO rovudova_owner', o.name);
    END LOOP;
END
$do$;
ALTER SCHEMA ck OWNER TO rovudova_owner;
ALTER SCHEMA ck_api OWNER TO rovudova_owner;
ALTER SCHEMA ck_admin OWNER TO rovudova_owner;
REVOKE ALL ON SCHEMA ck, ck_api, ck_admin FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA ck TO rovudova_owner;
GRANT USAGE ON SCHEMA ck_api TO rovudova_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA ck_api TO rovudova_user;
