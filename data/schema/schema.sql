-- VEL database schema, for SQLite and for the servers reached through ODBC
-- (PostgreSQL).
--
-- Column order is part of the backup format (a restore fills a row by
-- position), so it never changes: each table lists its columns in their
-- historical order, and the columns that later releases added come last.
-- Dates are text: "yyyymmdd" in the plain columns, "dd/mm/yyyy" in the
-- copies whose names end in V. The codes other rows find a record by are as
-- long as the program makes them (customer code, agency code, operation and
-- register numbers); other texts are unbounded, or as wide as a schema
-- upgrade made them (the imports and the restore check every value against
-- src/platform/db/schema_types.cpp). Every table key has a unique index;
-- nothing declares foreign keys (the program keeps the links itself).
-- The only SQL here is what every engine accepts. Unquoted names: PostgreSQL
-- keeps them in lower case, and the access layer gives them back in the
-- spelling used here.

-- Code tables: identification types (TPIDE), countries (PAESI), document
-- types (TPDOC), currencies (DIV), schema markers (REL), password (SEC).
CREATE TABLE TABELLE (
    TIPO        TEXT NOT NULL,
    COD         TEXT NOT NULL,
    DES         TEXT,
    PRIMARY KEY (TIPO, COD)
);

-- Italian municipalities for the town type-ahead and look-up.
CREATE TABLE T_COMUNI (
    COMUNE      TEXT,
    CAP         TEXT,
    PRO         TEXT,
    CAB         TEXT NOT NULL
);
CREATE UNIQUE INDEX T_COMUNI_CAB ON T_COMUNI (CAB);
CREATE INDEX T_COMUNI_COMUNE ON T_COMUNI (COMUNE);

-- Municipalities and foreign states with their cadastral codes (tax code).
CREATE TABLE T_COMUNICF (
    DESCRIZION  TEXT,
    CD_PROV     TEXT,
    KEY_TAB     TEXT NOT NULL
);
CREATE UNIQUE INDEX T_COMUNICF_KEY_TAB ON T_COMUNICF (KEY_TAB);
CREATE INDEX T_COMUNICF_DESCRIZION ON T_COMUNICF (DESCRIZION);

-- Operator types.
CREATE TABLE TBTPI (
    COD         TEXT NOT NULL,
    DES         TEXT,
    TIPO        TEXT,
    PRIMARY KEY (COD)
);

-- Agencies.
CREATE TABLE AGENZIE (
    OCOD        VARCHAR(11) NOT NULL,
    ORAG        TEXT,
    OCF         TEXT,
    OPIVA       TEXT,
    OINDI       TEXT,
    OCAP        TEXT,
    OLOCA       TEXT,
    OPR         TEXT,
    OPWD        TEXT,
    PRIMARY KEY (OCOD)
);

-- Risk value tables (A1-A5, B1-B8) and class bounds (CR) per agency;
-- template rows under OCOD 'BASETAB'.
CREATE TABLE TBRIS (
    OCOD        TEXT NOT NULL,
    TRTIPO      TEXT NOT NULL,
    TRCOD       TEXT NOT NULL,
    TRDES       TEXT,
    TRVAL       TEXT,
    TRDEF       TEXT,
    PRIMARY KEY (OCOD, TRTIPO, TRCOD)
);

-- Collaborators of an agency.
CREATE TABLE PCOL (
    OCOD        TEXT NOT NULL,
    CCOD        TEXT NOT NULL,
    CNOME       TEXT,
    CCF         TEXT,
    CDATA       TEXT,
    CREV        TEXT,
    CREVD       TEXT,
    PRIMARY KEY (OCOD, CCOD)
);

-- Customers.
CREATE TABLE ANAGRAFE (
    OCOD        TEXT NOT NULL,
    APROG       SMALLINT NOT NULL,
    ACOD        VARCHAR(6),
    ATI         TEXT,
    AIDT        VARCHAR(10),
    ATP         TEXT,
    ACF         TEXT,
    ARAG        VARCHAR(250),
    ASTATOE     VARCHAR(250),
    VASTATOE    VARCHAR(250),
    ARLOCA      VARCHAR(250),
    ARPR        TEXT,
    ARINDI      VARCHAR(250),
    ARCAP       TEXT,
    ANASDT      VARCHAR(10),
    ANASLOCA    VARCHAR(250),
    ASEX        TEXT,
    ADOCTP      TEXT,
    ADOCNUM     TEXT,
    ADOCAUT     VARCHAR(250),
    ADOCDT      VARCHAR(10),
    ADOCDTSC    VARCHAR(10),
    AATT        TEXT,
    AERR        TEXT,
    APEP        SMALLINT,
    APEPOF      TEXT,
    APEPRIS     TEXT,
    ACDFIR      TEXT,
    ACDFIRD     TEXT,
    AFIRLEGAME  TEXT,
    AFIRVISURA  TEXT,
    AFIRCERT    TEXT,
    ACDTIT1     TEXT,
    ACDTIT2     TEXT,
    ACDTIT3     TEXT,
    ACDTIT1D    TEXT,
    ACDTIT2D    TEXT,
    ACDTIT3D    TEXT,
    ARA01       TEXT,
    ARA02       TEXT,
    ARA03       TEXT,
    ARA04       TEXT,
    ARA05       TEXT,
    ARA01V      TEXT,
    ARA02V      TEXT,
    ARA03V      TEXT,
    ARA04V      TEXT,
    ARA05V      TEXT,
    ACS         TEXT,
    ACSD        TEXT,
    ACSDT       TEXT,
    PRIMARY KEY (OCOD, APROG)
);
CREATE UNIQUE INDEX ANAGRAFE_ACOD ON ANAGRAFE (OCOD, ACOD);
-- In the customer list's order (name, then progressive).
CREATE INDEX ANAGRAFE_ARAG ON ANAGRAFE (OCOD, ARAG, APROG);

-- Operations.
CREATE TABLE OPERAZIONI (
    OCOD        TEXT NOT NULL,
    OPROG       SMALLINT NOT NULL,
    OPDATA      TEXT,
    OPNUM       VARCHAR(7),
    OPNATURA    TEXT,
    OPSCOPO     TEXT,
    OPDES       TEXT,
    OPRB        TEXT,
    OPCOL       TEXT,
    OPANN       TEXT,
    OPCDV       TEXT,
    OPCDV1D     TEXT,
    OPCDC       TEXT,
    OPCDC1D     TEXT,
    OPAUI       TEXT,
    OPAUIDATA   TEXT,
    OPDATAV     VARCHAR(10),
    OPAUIDATAV  VARCHAR(10),
    RICOPE      TEXT,
    OPLOCAZ     VARCHAR(1),
    PRIMARY KEY (OCOD, OPROG)
);
-- In the operations list's order (number, then progressive, both read
-- backwards), so that the list needs no sorting.
CREATE INDEX OPERAZIONI_OPNUM ON OPERAZIONI (OCOD, OPNUM, OPROG);
-- An operation number belongs to one operation of the agency that is not
-- annulled.
CREATE UNIQUE INDEX OPERAZIONI_OPNUM_ATTIVO ON OPERAZIONI (OCOD, OPNUM) WHERE OPANN = '0' AND OPNUM <> '';

-- Register of retained data (AUI).
CREATE TABLE REGAUI (
    OCOD        TEXT NOT NULL,
    RPROG       SMALLINT NOT NULL,
    RNUM        VARCHAR(7),
    RDT         TEXT,
    RDTI        TEXT,
    RDIV        TEXT,
    RTIPOD      TEXT,
    RCAU        TEXT,
    RIMP        DOUBLE PRECISION,
    RIMPC       DOUBLE PRECISION,
    RTMP        TEXT,
    RNOTE       TEXT,
    RPRA        TEXT,
    RCS         TEXT,
    RCSD        TEXT,
    RCSDT       TEXT,
    RCDV        TEXT,
    RCDC        TEXT,
    RCDV1D      TEXT,
    RCDC1D      TEXT,
    RDEFI       TEXT,
    RERR        TEXT,
    OPNUM       VARCHAR(255),
    RDTV        VARCHAR(10),
    RDTIV       VARCHAR(10),
    RICAUI      TEXT,
    PRIMARY KEY (OCOD, RPROG)
);
-- In the register list's order (number, highest first, then progressive).
CREATE INDEX REGAUI_RNUM ON REGAUI (OCOD, RNUM DESC, RPROG);
-- A register number belongs to one active row (state "0" or "1") of the
-- agency; a row replaced by a rectification keeps its number.
CREATE UNIQUE INDEX REGAUI_RNUM_ATTIVO ON REGAUI (OCOD, RNUM) WHERE RCS IN ('0','1') AND RNUM <> '';

-- Ticked documents of a customer's file.
CREATE TABLE VNDDOCFAS (
    OCOD        TEXT NOT NULL,
    ACOD        TEXT NOT NULL,
    DOCFAS      TEXT,
    DOCFUAGG    TEXT,
    PRIMARY KEY (OCOD, ACOD)
);

-- A new database is born at the current schema: every upgrade is marked done.
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', '001', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'MEM3', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'MEM2', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'CAUI', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'CF25', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'NUMU', NULL);
INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('REL', 'LIST', NULL);
