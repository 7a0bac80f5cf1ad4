-- The stand-in practice-records database: the tables and columns Velk reads from and
-- writes to, with the two server functions its statements call. PostgreSQL.
-- Every statement is separated by a line holding only "-- ;" so that a program can run
-- them one at a time.

CREATE OR REPLACE FUNCTION today() RETURNS date
    LANGUAGE sql STABLE AS $$ SELECT current_date $$;
-- ;
-- dateformat(value, pattern): the value as text in a pattern of DD, MM, YYYY, HH
-- (24-hour), NN or MI (minutes) and SS. A null value gives null.
CREATE OR REPLACE FUNCTION dateformat(value timestamp, pattern text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT to_char(value, replace(replace(replace(upper(pattern), 'HH24', 'HH'), 'HH', 'HH24'), 'NN', 'MI'))
$$;
-- ;
CREATE OR REPLACE FUNCTION dateformat(value date, pattern text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT dateformat(value::timestamp, pattern) $$;
-- ;
CREATE OR REPLACE FUNCTION dateformat(value text, pattern text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT dateformat(nullif(value, '')::timestamp, pattern) $$;
-- ;

-- The practice's users: the login name, the password (kept in capitals) and the last access.
CREATE TABLE users (
    nomepass     varchar(40) PRIMARY KEY,
    parola       varchar(25),
    time_accesso timestamp
);
-- ;
-- The doctors, by user id.
CREATE TABLE ut_story (
    userid   varchar(10) PRIMARY KEY,
    nomeuser varchar(60) NOT NULL
);
-- ;
-- Patients: the code first and the doctor's user id sixth (some statements read them by
-- position).
CREATE TABLE pazienti (
    codice         varchar(22) PRIMARY KEY,
    cognome        varchar(40) NOT NULL,
    nome           varchar(40) NOT NULL,
    sesso          char(1),
    nascita        date,
    userid         varchar(10) REFERENCES ut_story (userid),
    codice_fiscale varchar(16)
);
-- ;
CREATE INDEX pazienti_cognome ON pazienti (cognome, nome);
-- ;
-- Registration with the doctor and the address.
CREATE TABLE nos_002 (
    codice       varchar(22) PRIMARY KEY REFERENCES pazienti (codice),
    userid       varchar(10),
    pa_drevoca   date,
    pa_ind       varchar(60),
    resid_civico varchar(10),
    pa_cit       varchar(40),
    pa_pro       varchar(2),
    pa_cap       varchar(5),
    pa_tel       varchar(20),
    email        varchar(60)
);
-- ;
-- Problems of each patient ("A" open, "C" closed).
CREATE TABLE cart_pazpbl (
    codice    varchar(22) NOT NULL,
    pb_code   varchar(10) NOT NULL,
    nome_pbl  varchar(80),
    pb_status char(1),
    data_open date,
    data_upd  timestamp,
    time_last timestamp,
    PRIMARY KEY (codice, pb_code)
);
-- ;
-- Exam results.
CREATE TABLE cart_accert (
    codice       varchar(22) NOT NULL,
    data_open    date,
    data_upd     timestamp,
    time_last    timestamp,
    ora          varchar(5),
    userid       varchar(10),
    pb_code      varchar(10),
    ur_pb_id     varchar(10),
    ac_des       varchar(80),
    ac_val       varchar(20),
    ac_mem       text,
    ac_code      varchar(10),
    rowid        varchar(10),
    ac_tipo      varchar(10),
    ac_out       varchar(2),
    ac_prezzo    varchar(12),
    euro         varchar(12),
    ac_nt_code   varchar(12),
    ac_norma     varchar(30),
    ac_prn       varchar(1),
    stampato     varchar(1),
    rowid_master varchar(10)
);
-- ;
CREATE INDEX cart_accert_codice ON cart_accert (codice, ac_nt_code, data_open);
-- ;
-- The clinical diary.
CREATE TABLE cart_descriz (
    codice    varchar(22) NOT NULL,
    data_open date,
    data_upd  timestamp,
    time_last timestamp,
    rowid     varchar(10),
    ora       varchar(5),
    userid    varchar(10),
    pb_code   varchar(10),
    de_descr  text,
    de_flag   varchar(2),
    de_code   varchar(10)
);
-- ;
-- The exam catalogue: the practice's own code, the description, the catalogue it comes
-- from, the national nomenclature code and the price.
CREATE TABLE tab_acc (
    rowid       varchar(10) PRIMARY KEY,
    acc_descr   varchar(80),
    acc_orig    varchar(40),
    acc_nt_code varchar(12),
    acc_costo   varchar(12),
    acc_euro    varchar(12),
    acc_tipo    varchar(10),
    data_upd    timestamp
);
-- ;
-- Medicinal products and their prescribing details.
CREATE TABLE mn_v_prodotti (
    codice_prodotto varchar(10) PRIMARY KEY,
    codice_atc      varchar(8),
    descr_alter     varchar(80),
    co_attivo       varchar(80),
    cod_mono        varchar(10),
    descrizione     varchar(80)
);
-- ;
CREATE TABLE mn_prodotti_fast (
    codice_prodotto varchar(10) PRIMARY KEY REFERENCES mn_v_prodotti (codice_prodotto),
    note_ssn        varchar(20),
    classe          varchar(2),
    euro_pz1        numeric(8, 2),
    prescriv        varchar(40)
)
